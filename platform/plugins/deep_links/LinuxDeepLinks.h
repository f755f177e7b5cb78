#pragma once

#include "platform/bloc/Hub.h"
#include "platform/plugins/deep_links/DeepLinks.h"

#include <QObject>
#include <QStringList>

namespace platform::plugins {

// The link given on the command line is the initial link; later ones are handed in by the host as its
// DeepLinkServer receives them.
class LinuxDeepLinks final : public DeepLinks
{
public:
    explicit LinuxDeepLinks(std::optional<QString> initialLink = std::nullopt);
    ~LinuxDeepLinks() override;

    QCoro::Task<std::optional<QString>> initialLink() override;
    bloc::Subscription listen(LinkListener listener) override;

    // A link that arrived while the application runs. Links that come before anyone has listened (while
    // the application is still starting) are kept and handed to the first listener, in order, from the
    // event loop.
    void deliver(const QString &link);

private:
    void flushPending();

    std::optional<QString> _initialLink;
    std::shared_ptr<bloc::detail::Hub<QString>> _hub;
    QStringList _pending;
    bool _listenedTo = false;
    bool _flushScheduled = false;
    QObject _context; // owns the posted flush, so it dies with us
};

} // namespace platform::plugins
