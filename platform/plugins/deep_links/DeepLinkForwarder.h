#pragma once

#include "platform/plugins/deep_links/DeepLinkSocketFolder.h"

#include <QString>

#include <chrono>

namespace platform::plugins {

struct DeepLinkForwarderOptions
{
    QString folder = DeepLinkSocketFolder::defaultPath();
    // For each of connecting, sending and the answer.
    std::chrono::milliseconds timeout{5000};
};

// The later start's end: hands a link to the instance that already runs (DeepLinkServer), so that this
// start can leave. Blocking and short; needs no event loop.
class DeepLinkForwarder
{
public:
    DeepLinkForwarder() = delete;

    // True once a running instance of this user has taken `link`. False when none runs (no socket, or
    // nobody listens on it), the folder or the peer is not this user's, the link is empty or too long,
    // or no answer came in time; `error` (when given) then says why.
    static bool forwardToRunningInstance(const QString &link, QString *error,
                                         const DeepLinkForwarderOptions &options = {});
};

} // namespace platform::plugins
