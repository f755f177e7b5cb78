/*
 * Serves a Unix stream socket at <folder>/<name>.sock and holds an exclusive flock on <name>.lock,
 * so one process at a time serves a name. listen secures the folder, takes the lock, removes a
 * stale socket of this user, binds with mode 0600 and records the socket file's device and inode,
 * which close checks before unlinking. acceptPending accepts in bounded batches, refuses other
 * users' peers, turns away peers past maxConnections, and wraps the rest in LocalConnection
 * children that it tracks and deletes once closed. When accept fails for any reason other than an
 * empty backlog, the notifier pauses and a retry timer resumes it.
 */
#include "platform/localsocket/LocalSocketServer.h"

#include "platform/posix/PeerCredentials.h"
#include "platform/posix/RuntimeFolder.h"
#include "platform/posix/SystemError.h"

#include <QFile>
#include <QSocketNotifier>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform::localsocket {

namespace {

constexpr mode_t socketMode = 0600;
constexpr int listenBacklog = 16;
// Accepted per wake-up, so that a flood of connections cannot hold the event loop.
constexpr int acceptsPerWakeUp = 32;

LocalServerError failure(LocalServerError::Code code, const QString &path, const QString &what)
{
    return {code, QStringLiteral("%1: %2").arg(path, what)};
}

// This must run straight after the failing call, since it reads errno. The reason reads like
// "<path>: bind: <error text>".
LocalServerError systemFailure(const QString &path, const char *call)
{
    return failure(LocalServerError::Code::SocketFailed, path,
                   QLatin1String(call) + QStringLiteral(": ") + posix::systemError(errno));
}

} // namespace

LocalSocketServer::LocalSocketServer(Options options, QObject *parent)
    : QObject(parent)
    , _options(std::move(options))
{
    _acceptRetry.setSingleShot(true);
    // Re-enables the notifier and accepts at once, since peers may have queued in the backlog
    // while it was off.
    connect(&_acceptRetry, &QTimer::timeout, this, [this] {
        if (_acceptNotifier)
            _acceptNotifier->setEnabled(true);
        acceptPending();
    });
}

LocalSocketServer::~LocalSocketServer()
{
    close();
}

QString LocalSocketServer::socketPath() const
{
    return _options.folder + QLatin1Char('/') + _options.name + QLatin1String(".sock");
}

QString LocalSocketServer::lockPath() const
{
    return _options.folder + QLatin1Char('/') + _options.name + QLatin1String(".lock");
}

int LocalSocketServer::connectionCount() const
{
    int open = 0;
    for (const QPointer<LocalConnection> &connection : _connections)
        open += connection && connection->isOpen() ? 1 : 0;
    return open;
}

// Members are set only after every step succeeds. On an early return the UniqueFd locals close
// their descriptors, which also drops the lock.
std::optional<LocalServerError> LocalSocketServer::listen()
{
    if (isListening())
        return std::nullopt;
    if (const auto problem = posix::securePrivateFolder(_options.folder)) {
        const auto code = problem->kind == posix::PrivateFolderError::Kind::CannotCreate
                              ? LocalServerError::Code::SocketFailed
                              : LocalServerError::Code::UnsafeFolder;
        return LocalServerError{code, problem->message};
    }

    // Whoever holds the lock owns the socket path, so a socket file found there without it is stale.
    const QString lock = lockPath();
    // O_NOFOLLOW makes a symbolic link at the lock path fail with ELOOP, which is reported as
    // UnsafeFolder.
    posix::UniqueFd lockFile(
        ::open(QFile::encodeName(lock).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!lockFile.isValid())
        return errno == ELOOP
                   ? failure(LocalServerError::Code::UnsafeFolder, lock, QStringLiteral("is a symbolic link"))
                   : systemFailure(lock, "open");
    struct stat lockStat
    {
    };
    if (::fstat(lockFile.get(), &lockStat) != 0)
        return systemFailure(lock, "fstat");
    if (!S_ISREG(lockStat.st_mode) || lockStat.st_uid != ::geteuid())
        return failure(LocalServerError::Code::UnsafeFolder, lock, QStringLiteral("is not a lock file of ours"));
    if (::flock(lockFile.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            return LocalServerError{LocalServerError::Code::AlreadyServed,
                                    QStringLiteral("another instance serves %1").arg(_options.folder)};
        return systemFailure(lock, "flock");
    }

    const QString path = socketPath();
    const QByteArray nativePath = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address is zeroed, so a path shorter than sun_path keeps its terminating zero. A path
    // that would fill sun_path is refused.
    if (size_t(nativePath.size()) >= sizeof address.sun_path)
        return failure(LocalServerError::Code::SocketFailed, path, QStringLiteral("socket path too long"));
    std::memcpy(address.sun_path, nativePath.constData(), size_t(nativePath.size()));

    struct stat existing
    {
    };
    // A missing path is fine. Anything there that is not this user's socket is left in place and
    // refused.
    if (::lstat(nativePath.constData(), &existing) == 0) {
        if (!S_ISSOCK(existing.st_mode) || existing.st_uid != ::geteuid())
            return failure(LocalServerError::Code::UnsafeFolder, path, QStringLiteral("is not a socket of ours"));
        ::unlink(nativePath.constData());
    }

    posix::UniqueFd listenSocket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!listenSocket.isValid())
        return systemFailure(path, "socket");
    if (::bind(listenSocket.get(), reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
        return systemFailure(path, "bind");
    // The mode holds before anyone can connect.
    struct stat made
    {
    };
    // bind creates the file, but nobody can connect until listen runs, so chmod comes first. The
    // lstat records the identity that close checks later. Any failure here is reported as listen
    // and removes the new file.
    if (::chmod(nativePath.constData(), socketMode) != 0 || ::lstat(nativePath.constData(), &made) != 0 ||
        ::listen(listenSocket.get(), listenBacklog) != 0) {
        const LocalServerError error = systemFailure(path, "listen");
        ::unlink(nativePath.constData());
        return error;
    }
    _socketDevice = made.st_dev;
    _socketInode = made.st_ino;
    _lockFile = std::move(lockFile);
    _listenSocket = std::move(listenSocket);
    _acceptNotifier = new QSocketNotifier(_listenSocket.get(), QSocketNotifier::Read, this);
    connect(_acceptNotifier, &QSocketNotifier::activated, this, &LocalSocketServer::acceptPending);
    return std::nullopt;
}

void LocalSocketServer::close()
{
    _acceptRetry.stop();
    if (_acceptNotifier) {
        _acceptNotifier->setEnabled(false);
        _acceptNotifier->deleteLater(); // may be inside its own signal
        _acceptNotifier = nullptr;
    }
    // The list is emptied before aborting, so the closed handlers that run later find nothing to
    // remove and only delete their connection.
    for (const QPointer<LocalConnection> &connection : std::exchange(_connections, {})) {
        if (connection)
            connection->abort();
    }
    // The lock is released last, so the unlink happens while this process still owns the name, and
    // only if the path is still the file bound in listen.
    if (_listenSocket.isValid()) {
        _listenSocket.reset();
        // Only the file we made: after our lock is gone another process may own the name.
        const QByteArray path = QFile::encodeName(socketPath());
        struct stat current
        {
        };
        if (::lstat(path.constData(), &current) == 0 && quint64(current.st_dev) == _socketDevice &&
            quint64(current.st_ino) == _socketInode)
            ::unlink(path.constData());
    }
    _lockFile.reset();
}

void LocalSocketServer::acceptPending()
{
    QPointer<LocalSocketServer> self(this);
    // At most 32 accepts run per call. The loop also stops if a newConnection handler deleted the
    // server or closed it. EINTR, ECONNABORTED and EPROTO skip to the next attempt but still count
    // toward the 32.
    for (int i = 0; i < acceptsPerWakeUp && self && isListening(); ++i) {
        posix::UniqueFd peer(::accept4(_listenSocket.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (!peer.isValid()) {
            if (errno == EINTR || errno == ECONNABORTED || errno == EPROTO)
                continue;
            // EAGAIN means the backlog is empty. Any other error pauses accepting.
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                pauseAccepting();
            return;
        }
        if (_acceptFailing) {
            _acceptFailing = false;
            qCInfo(lcLocalSocket) << "accepting on" << socketPath() << "again";
        }
        // On continue the UniqueFd closes the peer's descriptor, so a refused peer just sees the
        // connection end.
        if (!posix::peerIsSameUser(peer.get())) {
            qCWarning(lcLocalSocket) << "refused a connection from another user on" << socketPath();
            continue;
        }
        _connections.removeAll(nullptr);
        // The count is taken before adding. With maxConnections 8 and 8 open, the ninth peer is
        // closed, after receiving the refusal frame if one is set.
        if (connectionCount() >= _options.maxConnections) {
            qCWarning(lcLocalSocket) << "turned a peer away:" << _options.maxConnections << "already connected to"
                                     << socketPath();
            tellRefused(peer.get());
            continue;
        }
        auto *connection = new LocalConnection(std::move(peer), _options.limits, this);
        _connections.append(connection);
        // With the server as context, this handler is dropped along with the server. Otherwise
        // each connection removes itself and is deleted from the event loop once it has closed.
        connect(connection, &LocalConnection::closed, this, [this, connection] {
            _connections.removeAll(connection);
            connection->deleteLater();
        });
        Q_EMIT newConnection(connection);
    }
}

void LocalSocketServer::tellRefused(int peer) const
{
    if (_options.refusal.isEmpty())
        return;
    char header[frameHeaderSize];
    qToBigEndian(quint32(_options.refusal.size()), header);
    const QByteArray frame = QByteArray(header, frameHeaderSize) + _options.refusal;
    // A new connection's buffer is empty, so a short frame leaves whole; a failure here only
    // leaves the peer to see the close alone.
    const ssize_t sent = ::send(peer, frame.constData(), size_t(frame.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent != frame.size())
        qCDebug(lcLocalSocket) << "could not tell a turned-away peer";
}

void LocalSocketServer::pauseAccepting()
{
    // Descriptors or memory ran out: the peer waits in the backlog until they return.
    if (!_acceptFailing) {
        _acceptFailing = true;
        qCWarning(lcLocalSocket) << "cannot accept on" << socketPath() << ":" << posix::systemError(errno)
                                 << "- retrying";
    }
    // The notifier is disabled so the waiting peer does not wake the loop again before the retry
    // timer fires.
    if (_acceptNotifier)
        _acceptNotifier->setEnabled(false);
    _acceptRetry.start(_options.acceptRetry);
}

} // namespace platform::localsocket
