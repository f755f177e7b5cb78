#pragma once

#include "platform/widgetkit/WidgetHostMessage.h"

#include <QString>

#include <optional>

namespace platform::widgetkit {

// Why a request did not reach the widget host. Senders drop it: with no widget
// host running there is nothing to reload, and it reloads everything when it starts.
struct WidgetReloadError
{
    enum class Kind {
        noWidgetHost, // no socket, or nobody listening on it
        foreignPeer,  // the socket belongs to another user: nothing was sent
        sendFailed,   // connected, but the request did not leave whole
    };
    Kind kind;
    QString reason;
};

// Asks the widget host to reload, over its local socket. Each request is one
// short connection, made and closed within the call; it never waits for the
// host, so it is fine on the UI thread.
class WidgetReloadClient
{
public:
    // `directory` holds the host's socket (WidgetHostSocket::defaultDirectory() in the programs).
    explicit WidgetReloadClient(QString directory = WidgetHostSocket::defaultDirectory());

    const QString &directory() const { return _directory; }

    std::optional<WidgetReloadError> reloadAllControls() const;
    std::optional<WidgetReloadError> reloadAllTimelines() const;
    std::optional<WidgetReloadError> send(WidgetHostMessage message) const;

private:
    QString _directory;
};

} // namespace platform::widgetkit
