#pragma once

#include "platform/plugins/deep_links/DeepLinkError.h"
#include "platform/plugins/deep_links/DeepLinkSocketFolder.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace platform::localsocket {
class LocalConnection;
class LocalSocketServer;
} // namespace platform::localsocket

namespace platform::plugins {

struct DeepLinkServerOptions
{
    QString folder = DeepLinkSocketFolder::defaultPath();
    // How long a connection may take to send its link.
    std::chrono::milliseconds readTimeout{5000};
    // Later starts served at once; more are turned away.
    int maxConnections = 8;
};

// The running instance's end: takes the links that later starts of the program hand over
// (DeepLinkForwarder), and their requests to show the window, on a socket in the private runtime folder. Only this
// user's processes are served, one frame each (DeepLinkProtocol), and only links that DeepLinkProtocol::refusalOf()
// lets through. One instance serves a folder at a time.
class DeepLinkServer final : public QObject
{
    Q_OBJECT

public:
    explicit DeepLinkServer(DeepLinkServerOptions options = {}, QObject *parent = nullptr);
    // Removes the socket.
    ~DeepLinkServer() override;

    // Secures the folder and starts serving; an error when the folder is unsafe, another instance serves
    // it already, or the socket cannot be made.
    std::optional<DeepLinkError> listen();
    bool isListening() const;
    QString socketPath() const;

Q_SIGNALS:
    // A link taken from another start of the program (after it has been told so).
    void linkReceived(const QString &link);
    // Another start of the program without a link has left (after being told its request was taken):
    // the user wants to see the running instance.
    void showWindowRequested();

private:
    void serve(localsocket::LocalConnection *connection);

    DeepLinkServerOptions _options;
    std::unique_ptr<localsocket::LocalSocketServer> _server;
};

} // namespace platform::plugins
