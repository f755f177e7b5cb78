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

    enum class Outcome {
        Taken,             // a running instance of this user has taken the link (or the request)
        NoRunningInstance, // no socket, or nobody listens on it: this start may serve links itself
        Refused,           // the link, the folder or the peer was refused, or no answer came in time
    };

    // Hands `link` over; `error` (when given) says why when it was not taken. A link that
    // DeepLinkProtocol::refusalOf() refuses is Refused before anything is tried.
    static Outcome forward(const QString &link, QString *error, const DeepLinkForwarderOptions &options = {});

    // A start without a link: asks the running instance to bring its window to the front, with the same
    // outcomes as forward().
    static Outcome showRunningInstance(QString *error, const DeepLinkForwarderOptions &options = {});

    // True when forward() gives Taken.
    static bool forwardToRunningInstance(const QString &link, QString *error,
                                         const DeepLinkForwarderOptions &options = {});

private:
    static Outcome send(const QByteArray &frame, QString *error, const DeepLinkForwarderOptions &options);
};

} // namespace platform::plugins
