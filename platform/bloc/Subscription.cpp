/*
 * Ties a listener's registration to a move-only handle that removes it from its hub when cancelled
 * or destroyed. It also ties a registration to a QObject's life, through a hidden child object
 * that owns such a handle. The hub is held weakly, so a handle that outlives its hub does nothing.
 */
#include "platform/bloc/Subscription.h"

#include <QObject>
#include <QThread>

#include <algorithm>

namespace platform::bloc {

namespace {

// Child of a listener's context; dies with it and takes the subscription along.
class Attachment final : public QObject
{
public:
    // Being parented to the context, it is deleted with the context, and its member's destructor
    // then cancels the subscription.
    Attachment(QObject *context, Subscription subscription)
        : QObject(context)
        , _subscription(std::move(subscription))
    {
    }

private:
    Subscription _subscription;
};

} // namespace

Subscription::Subscription(std::weak_ptr<detail::HubBase> hub, quint64 id)
    : _hub(std::move(hub))
    , _id(id)
{
}

Subscription::Subscription(Subscription &&other) noexcept
    : _hub(std::move(other._hub))
    , _id(std::exchange(other._id, 0))
{
}

Subscription &Subscription::operator=(Subscription &&other) noexcept
{
    if (this != &other) {
        // Drops the listener held so far before taking over the other's.
        cancel();
        _hub = std::move(other._hub);
        _id = std::exchange(other._id, 0);
    }
    return *this;
}

Subscription::~Subscription()
{
    cancel();
}

void Subscription::cancel()
{
    // Clearing the id first makes a second cancel(), or the destructor after cancel(), do nothing.
    const quint64 id = std::exchange(_id, 0);
    if (const auto hub = _hub.lock(); hub && id != 0)
        hub->remove(id);
    _hub.reset();
}

bool Subscription::isActive() const
{
    const auto hub = _hub.lock();
    // A nonzero id is not enough, because the hub drops every entry on close().
    return hub && _id != 0 && hub->contains(_id);
}

namespace detail {

HubBase::~HubBase() = default;

void HubBase::remove(quint64 id)
{
    removeEntry(id);
    // An attachment being deleted reaches here through its own subscription, and its list entry
    // goes with it.
    std::erase_if(_attachments, [id](const auto &attachment) { return attachment.first == id; });
}

Subscription HubBase::subscriptionFor(quint64 id)
{
    return Subscription(weak_from_this(), id);
}

void HubBase::attach(quint64 id, QObject *context)
{
    Q_ASSERT(context);
    // The attachment becomes a child of context, and a parent and child must share a thread.
    Q_ASSERT(context->thread() == QThread::currentThread());
    auto *attachment = new Attachment(context, subscriptionFor(id));
    _attachments.emplace_back(id, attachment);
}

void HubBase::releaseAttachments()
{
    // Deleting an attachment cancels its subscription, which calls remove(): work on a detached list.
    auto attachments = std::exchange(_attachments, {});
    // An attachment already deleted with its context is a null QPointer here, and deleting null
    // does nothing.
    for (const auto &[id, object] : attachments)
        delete object.data();
}

} // namespace detail
} // namespace platform::bloc
