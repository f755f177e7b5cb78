#pragma once

#include "platform/bloc/Hub.h"
#include "platform/bloc/Subscription.h"

#include <functional>
#include <memory>
#include <utility>

namespace platform::bloc {

// A stream that always holds a latest value: a new listener is called with it at once, then with every
// value added later. Every add() is delivered, even of a value equal to the latest. Delivery follows
// the same rules as a cubit's (synchronous, in order, safe against re-entry and cancellation).
// The stream never ends; destroying it drops its listeners. Its listener registry is made by the first
// listen(): a stream nobody listens to (most devices of a long list) is just its value.
template <typename T> class ValueStream
{
public:
    using Listener = std::function<void(const T &)>;

    explicit ValueStream(T initialValue)
        : _value(std::move(initialValue))
    {
    }
    ValueStream(const ValueStream &) = delete;
    ValueStream &operator=(const ValueStream &) = delete;
    ~ValueStream()
    {
        if (_hub)
            _hub->close();
    }

    const T &value() const { return _value; }

    void add(T value)
    {
        _value = value;
        if (_hub)
            _hub->publish(std::move(value));
    }

    // Calls `listener` with the latest value now, then with every later one.
    [[nodiscard]] Subscription listen(Listener listener) { return hub().subscribe(std::move(listener), &_value); }

    // As above, for as long as `context` lives.
    void listen(QObject *context, Listener listener) { hub().subscribe(context, std::move(listener), &_value); }

private:
    detail::Hub<T> &hub()
    {
        if (!_hub)
            _hub = std::make_shared<detail::Hub<T>>();
        return *_hub;
    }

    T _value;
    std::shared_ptr<detail::Hub<T>> _hub;
};

} // namespace platform::bloc
