#pragma once

#include "platform/widgetkit/WidgetHostMessage.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

class QLocalServer;
class QLocalSocket;

namespace platform::widgetkit {

// Serves "widget-host.sock" in the user's private runtime folder: takes the
// reload requests other programs of this user send (WidgetReloadClient). One
// host per folder (a lock file); the socket is 0600 and every peer must be
// this user; lines longer than the longest request are refused, and a
// connection that sends nothing whole in time is dropped.
class WidgetHostServer final : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        QString folder = WidgetHostSocket::defaultDirectory();
        std::chrono::milliseconds readTimeout{5000};
        // Requests one connection may carry before it is closed.
        int maxRequestsPerConnection = 8;
    };

    explicit WidgetHostServer(Options options, QObject *parent = nullptr);
    explicit WidgetHostServer(QObject *parent = nullptr);
    ~WidgetHostServer() override;

    // The reason when the folder is unsafe, another host serves it, or the
    // socket cannot be made.
    std::optional<QString> listen();
    bool isListening() const;
    QString socketPath() const;

Q_SIGNALS:
    void requestReceived(platform::widgetkit::WidgetHostMessage message);

private:
    void acceptConnections();
    void serve(QLocalSocket *socket);
    void stop();

    Options _options;
    QLocalServer *_server = nullptr;
    int _lockFd = -1;
};

} // namespace platform::widgetkit
