#include "platform/plugins/deep_links/LinuxDeepLinks.h"

#include <QTimer>

namespace platform::plugins {

LinuxDeepLinks::LinuxDeepLinks(std::optional<QString> initialLink)
    : _initialLink(std::move(initialLink))
    , _hub(std::make_shared<bloc::detail::Hub<QString>>())
{
}

LinuxDeepLinks::~LinuxDeepLinks()
{
    _hub->close();
}

QCoro::Task<std::optional<QString>> LinuxDeepLinks::initialLink()
{
    // A copy: QCoro moves from a co_returned lvalue, which would empty the member.
    std::optional<QString> link = _initialLink;
    co_return link;
}

bloc::Subscription LinuxDeepLinks::listen(LinkListener listener)
{
    auto subscription = _hub->subscribe(std::move(listener));
    if (!_listenedTo) {
        _listenedTo = true;
        if (!_pending.isEmpty()) {
            // Not from inside listen(): the caller has not even got its subscription yet.
            _flushScheduled = true;
            QTimer::singleShot(0, &_context, [this] { flushPending(); });
        }
    }
    return subscription;
}

void LinuxDeepLinks::deliver(const QString &link)
{
    if (!_listenedTo || _flushScheduled) {
        _pending.append(link);
        return;
    }
    _hub->publish(link);
}

void LinuxDeepLinks::flushPending()
{
    _flushScheduled = false;
    const QStringList links = std::exchange(_pending, {});
    const auto hub = _hub; // a listener may drop the plugin
    for (const QString &link : links)
        hub->publish(link);
}

} // namespace platform::plugins
