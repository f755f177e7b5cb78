#include "platform/plugins/deep_links/DeepLinkServer.h"

#include "platform/plugins/deep_links/DeepLinkProtocol.h"
#include "platform/posix/PeerCredentials.h"
#include "platform/posix/SystemError.h"

#include <QDebug>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::plugins {

namespace protocol = DeepLinkProtocol;

DeepLinkServer::DeepLinkServer(DeepLinkServerOptions options, QObject *parent)
    : QObject(parent)
    , _options(std::move(options))
{
}

DeepLinkServer::~DeepLinkServer()
{
    stop();
}

QString DeepLinkServer::socketPath() const
{
    return _options.folder + QLatin1Char('/') + QLatin1String(protocol::socketName);
}

bool DeepLinkServer::isListening() const
{
    return _server && _server->isListening();
}

std::optional<DeepLinkError> DeepLinkServer::listen()
{
    if (isListening())
        return std::nullopt;
    if (auto error = DeepLinkSocketFolder::secure(_options.folder))
        return error;

    // Whoever holds the lock owns the socket path, so a socket file found there without it is stale.
    const QByteArray lockPath =
        QFile::encodeName(_options.folder + QLatin1Char('/') + QLatin1String(protocol::lockName));
    const int lockFd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (lockFd < 0)
        return DeepLinkError{DeepLinkError::Code::SocketFailed,
                             QStringLiteral("%1: %2").arg(QFile::decodeName(lockPath), posix::systemError(errno))};
    if (::flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
        const bool taken = errno == EWOULDBLOCK;
        const QString reason = taken ? QStringLiteral("another instance serves %1").arg(_options.folder)
                                     : QStringLiteral("%1: %2").arg(QFile::decodeName(lockPath), posix::systemError(errno));
        ::close(lockFd);
        return DeepLinkError{taken ? DeepLinkError::Code::AlreadyServed : DeepLinkError::Code::SocketFailed, reason};
    }
    _lockFd = lockFd;

    const QString path = socketPath();
    QLocalServer::removeServer(path);
    _server = new QLocalServer(this);
    if (!_server->listen(path)) {
        const QString reason = QStringLiteral("%1: %2").arg(path, _server->errorString());
        stop();
        return DeepLinkError{DeepLinkError::Code::SocketFailed, reason};
    }
    // The folder keeps others out already; the socket says the same on its own.
    ::chmod(QFile::encodeName(path).constData(), 0600);
    connect(_server, &QLocalServer::newConnection, this, &DeepLinkServer::acceptConnections);
    return std::nullopt;
}

void DeepLinkServer::stop()
{
    if (_server) {
        _server->close(); // removes the socket file
        delete _server;
        _server = nullptr;
    }
    if (_lockFd >= 0) {
        ::close(_lockFd);
        _lockFd = -1;
    }
}

void DeepLinkServer::acceptConnections()
{
    while (QLocalSocket *socket = _server->nextPendingConnection()) {
        if (!posix::peerIsSameUser(socket->socketDescriptor())) {
            qWarning() << "deep links: refused a connection from another user";
            socket->abort();
            socket->deleteLater();
            continue;
        }
        serve(socket);
    }
}

void DeepLinkServer::serve(QLocalSocket *socket)
{
    struct Connection
    {
        QByteArray received;
        bool done = false;
    };
    auto connection = std::make_shared<Connection>();
    auto *timeout = new QTimer(socket);
    timeout->setSingleShot(true);

    const auto refuse = [socket, connection] {
        connection->done = true;
        socket->abort();
        socket->deleteLater();
    };
    connect(timeout, &QTimer::timeout, socket, [refuse] {
        qWarning() << "deep links: a connection sent no whole link in time";
        refuse();
    });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    const auto readFrame = [this, socket, timeout, connection, refuse] {
        if (connection->done)
            return;
        // Never more than one byte past the longest frame: enough to tell that it is too long.
        const qsizetype room = protocol::headerBytes + protocol::maxLinkBytes + 1 - connection->received.size();
        connection->received.append(socket->read(room));
        const auto parsed = protocol::parse(connection->received);
        if (std::holds_alternative<protocol::NeedMore>(parsed))
            return;
        timeout->stop();
        if (const auto *invalid = std::get_if<protocol::Invalid>(&parsed)) {
            qWarning() << "deep links: refused a message:" << invalid->reason;
            refuse();
            return;
        }
        connection->done = true;
        const QString link = std::get<QString>(parsed);
        socket->write(QByteArray(1, protocol::accepted));
        socket->disconnectFromServer(); // once the answer is written
        Q_EMIT linkReceived(link);
    };
    connect(socket, &QLocalSocket::readyRead, this, readFrame);
    timeout->start(_options.readTimeout);
    if (socket->bytesAvailable() > 0) // arrived before we were listening for it
        QTimer::singleShot(0, socket, readFrame);
}

} // namespace platform::plugins
