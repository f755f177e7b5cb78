#pragma once

// The private local-socket server of Pelzu's processes: the deep links, the watch session and the
// widget host each serve one socket with it. In short:
//
//   LocalSocketServer server({folder, QStringLiteral("deep-links"), limits});
//   if (auto error = server.listen()) ...;   // folder secured, <name>.lock held, <name>.sock bound
//   connect(&server, &LocalSocketServer::newConnection, this, [](LocalConnection *peer) {
//       connect(peer, &LocalConnection::frameReceived, ...);   // peer->sendFrame(...) to answer
//   });
//
// What it takes care of, so that no user of it has to:
// - the folder is made private (0700, this user's, nothing of another user's inside);
// - <name>.lock is held (flock) while serving, so a second process is told AlreadyServed, and the
//   socket file found without it is stale and replaced; only the socket file we made is removed;
// - the socket is 0600 before it listens, and only peers of this user (SO_PEERCRED) are served;
// - at most maxConnections peers at once: extra peers are turned away (told so when a refusal is
//   set), and a failing accept
//   (descriptors exhausted) is logged and retried until descriptors return, never fatal;
// - each peer is held to LocalSocketLimits (frame cap, unfinished-frame and idle time-outs,
//   unread-output cap).

#include "platform/localsocket/LocalConnection.h"
#include "platform/localsocket/LocalServerError.h"
#include "platform/localsocket/LocalSocketLimits.h"
#include "platform/posix/UniqueFd.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>
#include <optional>

class QSocketNotifier;

namespace platform::localsocket {

class LocalSocketServer final : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        // The private runtime folder; its parent must exist.
        QString folder;
        // Names the socket (<name>.sock) and its lock (<name>.lock) in the folder.
        QString name;
        LocalSocketLimits limits;
        // Peers served at once; more are accepted and closed at once.
        int maxConnections = 8;
        // When set, sent as one frame to a peer turned away for want of a slot, before it is
        // closed, so that it can tell a refusal from a request that was taken.
        QByteArray refusal = {};
        // Wait before accepting again after accept has failed for want of descriptors.
        std::chrono::milliseconds acceptRetry{200};
    };

    explicit LocalSocketServer(Options options, QObject *parent = nullptr);
    // Stops serving: drops the peers and removes the socket.
    ~LocalSocketServer() override;

    std::optional<LocalServerError> listen();
    // Stops serving, as the destructor does; listen() may be called again.
    void close();
    bool isListening() const { return _listenSocket.isValid(); }

    QString socketPath() const;
    QString lockPath() const;
    const Options &options() const { return _options; }
    // Peers whose connection is open.
    int connectionCount() const;

Q_SIGNALS:
    // A peer of this user, within the connection cap. The server owns the connection and deletes it
    // from the event loop after its `closed` signal.
    void newConnection(platform::localsocket::LocalConnection *connection);

private:
    void acceptPending();
    void pauseAccepting();
    void tellRefused(int peer) const;

    Options _options;
    posix::UniqueFd _lockFile;
    posix::UniqueFd _listenSocket;
    QSocketNotifier *_acceptNotifier = nullptr;
    QTimer _acceptRetry;
    bool _acceptFailing = false;
    QList<QPointer<LocalConnection>> _connections;
    // Identity of the socket file we made, so we never unlink someone else's.
    quint64 _socketDevice = 0;
    quint64 _socketInode = 0;
};

} // namespace platform::localsocket
