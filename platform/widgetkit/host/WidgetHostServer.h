#pragma once

#include "platform/localsocket/LocalSocketServer.h"
#include "platform/widgetkit/WidgetHostMessage.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

namespace platform::widgetkit {

// Serves "widget-host.sock" in the user's private runtime folder with the
// shared local-socket server: takes the reload requests other programs of this
// user send (WidgetReloadClient), one frame each. One host per folder; frames
// longer than the longest request end the connection, and so does a
// connection that sends nothing whole in time. A peer turned away for want of a
// slot is sent the refusal frame, so its sender knows to try again.
class WidgetHostServer final : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        QString folder = WidgetHostSocket::defaultDirectory();
        std::chrono::milliseconds readTimeout = WidgetHostSocket::idleTimeout;
    };

    explicit WidgetHostServer(Options options, QObject *parent = nullptr);
    explicit WidgetHostServer(QObject *parent = nullptr);

    // The reason when the folder is unsafe, another host serves it, or the
    // socket cannot be made.
    std::optional<QString> listen();
    bool isListening() const { return _server.isListening(); }
    QString socketPath() const { return _server.socketPath(); }

Q_SIGNALS:
    void requestReceived(platform::widgetkit::WidgetHostMessage message);

private:
    localsocket::LocalSocketServer _server;
};

} // namespace platform::widgetkit
