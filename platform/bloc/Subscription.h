#pragma once

#include <QPointer>
#include <QtGlobal>

#include <memory>
#include <utility>
#include <vector>

class QObject;

namespace platform::bloc {

namespace detail {
class HubBase;
}

// A listener's registration with a cubit or a value stream. Move-only; the listener is dropped when the
// subscription is cancelled or destroyed, so keep it as long as you want to hear. Outliving the source is
// fine: the subscription then simply is no longer active.
class Subscription
{
public:
    Subscription() = default;
    Subscription(Subscription &&other) noexcept;
    Subscription &operator=(Subscription &&other) noexcept;
    Subscription(const Subscription &) = delete;
    Subscription &operator=(const Subscription &) = delete;
    ~Subscription();

    // Drops the listener; it is not called again, even later in a delivery that is under way.
    void cancel();
    bool isActive() const;

private:
    friend class detail::HubBase;
    Subscription(std::weak_ptr<detail::HubBase> hub, quint64 id);

    std::weak_ptr<detail::HubBase> _hub;
    quint64 _id = 0;
};

namespace detail {

// The part of a listener registry that does not depend on the value type: identities and listeners
// whose lifetime is tied to a QObject.
class HubBase : public std::enable_shared_from_this<HubBase>
{
public:
    virtual ~HubBase();

    void remove(quint64 id);
    virtual bool contains(quint64 id) const = 0;

protected:
    Subscription subscriptionFor(quint64 id);
    // Keeps listener `id` until `context` is destroyed: a small child object of the context owns the subscription.
    void attach(quint64 id, QObject *context);
    // Deletes the objects made by attach(); their subscriptions are already gone.
    void releaseAttachments();
    virtual void removeEntry(quint64 id) = 0;

private:
    std::vector<std::pair<quint64, QPointer<QObject>>> _attachments;
};

} // namespace detail
} // namespace platform::bloc
