#include "platform/widgetkit/host/WidgetHostServer.h"

#include "platform/posix/PeerCredentials.h"
#include "platform/posix/RuntimeFolder.h"
#include "platform/posix/SystemError.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QTimer>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcWidgetHostServer, "pelzu.widgethost.server")

namespace platform::widgetkit {

namespace {
constexpr char lockName[] = "widget-host.lock";
} // namespace

WidgetHostServer::WidgetHostServer(Options options, QObject *parent)
    : QObject(parent)
    , _options(std::move(options))
{
}

WidgetHostServer::WidgetHostServer(QObject *parent)
    : WidgetHostServer(Options(), parent)
{
}

WidgetHostServer::~WidgetHostServer()
{
    stop();
}

QString WidgetHostServer::socketPath() const
{
    return WidgetHostSocket::path(_options.folder);
}

bool WidgetHostServer::isListening() const
{
    return _server && _server->isListening();
}

std::optional<QString> WidgetHostServer::listen()
{
    if (isListening())
        return std::nullopt;
    if (const auto error = posix::securePrivateFolder(_options.folder))
        return error->message;

    // Whoever holds the lock owns the socket path, so a socket file found there without it is stale.
    const QByteArray lockPath = QFile::encodeName(_options.folder + QLatin1Char('/') + QLatin1String(lockName));
    const int lockFd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (lockFd < 0)
        return QStringLiteral("%1: %2").arg(QFile::decodeName(lockPath), posix::systemError(errno));
    if (::flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
        const QString reason = errno == EWOULDBLOCK
                                   ? QStringLiteral("another widget host serves %1").arg(_options.folder)
                                   : QStringLiteral("%1: %2").arg(QFile::decodeName(lockPath), posix::systemError(errno));
        ::close(lockFd);
        return reason;
    }
    _lockFd = lockFd;

    const QString path = socketPath();
    QLocalServer::removeServer(path);
    _server = new QLocalServer(this);
    _server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!_server->listen(path)) {
        const QString reason = QStringLiteral("%1: %2").arg(path, _server->errorString());
        stop();
        return reason;
    }
    ::chmod(QFile::encodeName(path).constData(), 0600);
    connect(_server, &QLocalServer::newConnection, this, &WidgetHostServer::acceptConnections);
    return std::nullopt;
}

void WidgetHostServer::stop()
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

void WidgetHostServer::acceptConnections()
{
    while (QLocalSocket *socket = _server->nextPendingConnection()) {
        if (!posix::peerIsSameUser(int(socket->socketDescriptor()))) {
            qCWarning(lcWidgetHostServer) << "refused a connection from another user";
            socket->abort();
            socket->deleteLater();
            continue;
        }
        serve(socket);
    }
}

void WidgetHostServer::serve(QLocalSocket *socket)
{
    auto *timeout = new QTimer(socket);
    timeout->setSingleShot(true);
    auto served = std::make_shared<int>(0);
    const auto drop = [socket](const char *why) {
        qCWarning(lcWidgetHostServer) << why;
        socket->abort();
        socket->deleteLater();
    };
    connect(timeout, &QTimer::timeout, socket, [drop] { drop("dropped a connection that sent no whole request in time"); });
    const auto readLines = [this, socket, timeout, served, drop] {
        while (socket->canReadLine() || socket->bytesAvailable() > WidgetHostSocket::maxLineLength) {
            QByteArray line = socket->readLine(WidgetHostSocket::maxLineLength + 2);
            if (!line.endsWith('\n')) {
                drop("refused a request longer than any known one");
                return;
            }
            line.chop(1);
            if (const auto message = decodeWidgetHostMessage(line))
                Q_EMIT requestReceived(*message);
            else
                qCWarning(lcWidgetHostServer) << "ignored an unknown request";
            if (++*served >= _options.maxRequestsPerConnection) {
                socket->disconnectFromServer();
                return;
            }
            timeout->start(_options.readTimeout);
        }
    };
    connect(socket, &QLocalSocket::readyRead, this, readLines);
    // A sender closes right after its line: read what is left before letting go.
    connect(socket, &QLocalSocket::disconnected, socket, [socket, readLines] {
        readLines();
        socket->deleteLater();
    });
    timeout->start(_options.readTimeout);
    if (socket->bytesAvailable() > 0) // arrived before we were listening for it
        QTimer::singleShot(0, socket, readLines);
}

} // namespace platform::widgetkit
