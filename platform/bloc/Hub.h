#pragma once

#include "platform/bloc/Subscription.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace platform::bloc::detail {

// The listeners of one cubit or value stream, and the delivery of published values to them.
//
// Every published value reaches every listener that was registered before it was published, in the
// order of publication, even when a listener publishes again while a value is being delivered (the new
// value waits until the current one has reached everyone). Listeners may subscribe, cancel, close the
// hub or destroy its owner from inside a delivery.
template <typename T> class Hub final : public HubBase
{
public:
    using Listener = std::function<void(const T &)>;

    // Registers a listener for values published from now on. Returns 0 once the hub is closed.
    quint64 add(Listener listener)
    {
        if (_closed || !listener)
            return 0;
        auto entry = std::make_shared<Entry>(Entry{++_lastId, _sequence, std::move(listener), true});
        _entries.push_back(entry);
        return entry->id;
    }

    // Registers `listener` for values published from now on; when `first` is given, calls it with a copy of
    // *first straight away (a value stream's latest value).
    Subscription subscribe(Listener listener, const T *first = nullptr)
    {
        const auto keepAlive = shared_from_this(); // the first call may destroy the owner
        const quint64 id = add(std::move(listener));
        if (!id)
            return Subscription();
        auto subscription = subscriptionFor(id);
        if (first)
            deliverTo(id, T(*first));
        return subscription;
    }

    // As subscribe(), but the listener lives until `context` is destroyed (or the hub closes).
    void subscribe(QObject *context, Listener listener, const T *first = nullptr)
    {
        const auto keepAlive = shared_from_this();
        const quint64 id = add(std::move(listener));
        if (!id)
            return;
        attach(id, context);
        if (first)
            deliverTo(id, T(*first));
    }

    void publish(T value)
    {
        if (_closed)
            return;
        _pending.emplace_back(++_sequence, std::move(value));
        if (_delivering)
            return;
        const auto keepAlive = shared_from_this();
        _delivering = true;
        while (!_pending.empty()) {
            auto [sequence, current] = std::move(_pending.front());
            _pending.pop_front();
            if (_beforeListeners) {
                const auto hook = _beforeListeners;
                hook();
            }
            const auto listeners = _entries;
            for (const auto &entry : listeners) {
                if (entry->active && entry->registeredAt < sequence)
                    entry->listener(current);
            }
        }
        _delivering = false;
    }

    // Runs before the listeners for each published value (the owner's Qt signal).
    void setBeforeListeners(std::function<void()> hook) { _beforeListeners = std::move(hook); }

    // Drops every listener and every value not yet delivered; later publications and subscriptions are refused.
    void close()
    {
        _closed = true;
        _pending.clear();
        _beforeListeners = nullptr;
        for (const auto &entry : std::exchange(_entries, {}))
            entry->active = false;
        releaseAttachments();
    }

    bool isClosed() const { return _closed; }
    bool contains(quint64 id) const override { return find(id) != nullptr; }

private:
    struct Entry
    {
        quint64 id;
        quint64 registeredAt; // sequence number of the last value published before registration
        Listener listener;
        bool active;
    };

    void deliverTo(quint64 id, const T &value)
    {
        if (const auto entry = find(id))
            entry->listener(value);
    }

    std::shared_ptr<Entry> find(quint64 id) const
    {
        const auto it = std::find_if(_entries.begin(), _entries.end(), [id](const auto &e) { return e->id == id; });
        return it == _entries.end() ? nullptr : *it;
    }

    void removeEntry(quint64 id) override
    {
        std::erase_if(_entries, [id](const auto &entry) {
            if (entry->id != id)
                return false;
            entry->active = false;
            return true;
        });
    }

    std::vector<std::shared_ptr<Entry>> _entries;
    std::deque<std::pair<quint64, T>> _pending;
    std::function<void()> _beforeListeners;
    quint64 _sequence = 0;
    quint64 _lastId = 0;
    bool _delivering = false;
    bool _closed = false;
};

} // namespace platform::bloc::detail
