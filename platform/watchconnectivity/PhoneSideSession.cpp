#include "PhoneSideSession.h"

#include "FramedConnection.h"
#include "PairingRecord.h"
#include "RuntimeDirectory.h"
#include "SessionLog.h"

#include "platform/posix/PeerCredentials.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform::watchconnectivity {

namespace {

constexpr auto socketFileName = "watch-session.sock";
constexpr auto lockFileName = "watch-session.lock";
constexpr mode_t socketMode = 0600;
constexpr int listenBacklog = 4;

SessionError setupError(const QString &what)
{
    return {SessionErrorCode::SetupFailed, what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno))};
}

WireMessage failure(qint64 id, SessionErrorCode code, const QString &text)
{
    WireMessage message;
    message.kind = WireKind::Failure;
    message.id = id;
    message.error = code;
    message.text = text;
    return message;
}

} // namespace

// ---------------------------------------------------------------------------------------

struct ReplyHandler::State
{
    State(FramedConnection *connection, qint64 id)
        : connection(connection)
        , id(id)
    {
    }
    ~State()
    {
        if (!replied && connection && connection->isOpen())
            connection->send(failure(id, SessionErrorCode::NoReply, QStringLiteral("the phone did not reply")));
    }

    QPointer<FramedConnection> connection;
    qint64 id;
    bool replied = false;
};

ReplyHandler::ReplyHandler(std::shared_ptr<State> state)
    : _state(std::move(state))
{
}

bool ReplyHandler::operator()(const EncodableMap &reply) const
{
    if (!_state || _state->replied)
        return false;
    _state->replied = true;
    FramedConnection *connection = _state->connection;
    if (!connection || !connection->isOpen())
        return false;
    if (!hasTextKeys(reply)) {
        connection->send(failure(_state->id, SessionErrorCode::PayloadUnsupported,
                                 QStringLiteral("the reply is not a map with text keys")));
        return false;
    }
    WireMessage message;
    message.kind = WireKind::Reply;
    message.id = _state->id;
    message.body = EncodableValue(reply);
    switch (connection->send(message)) {
    case FramedConnection::SendResult::Sent:
        return true;
    case FramedConnection::SendResult::TooLarge:
        connection->send(
            failure(_state->id, SessionErrorCode::PayloadTooLarge, QStringLiteral("the reply is too large")));
        return false;
    case FramedConnection::SendResult::Closed:
        return false;
    }
    return false;
}

bool ReplyHandler::hasReplied() const
{
    return _state && _state->replied;
}

// ---------------------------------------------------------------------------------------

PhoneSideSession::PhoneSideSession(QObject *parent)
    : PhoneSideSession(Options{RuntimeDirectory::defaultPath()}, parent)
{
}

PhoneSideSession::PhoneSideSession(Options options, QObject *parent)
    : QObject(parent)
    , _runtimeDirectory(std::move(options.runtimeDirectory))
{
}

PhoneSideSession::~PhoneSideSession()
{
    _delegate = nullptr;
    delete _watch.data();
    stopListening();
}

QString PhoneSideSession::socketName()
{
    return QLatin1String(socketFileName);
}

QString PhoneSideSession::socketPath() const
{
    return _runtimeDirectory + QLatin1Char('/') + QLatin1String(socketFileName);
}

bool PhoneSideSession::isPaired() const
{
    return PairingRecord::exists(_runtimeDirectory);
}

bool PhoneSideSession::isWatchAppInstalled() const
{
    return PairingRecord::exists(_runtimeDirectory);
}

bool PhoneSideSession::isReachable() const
{
    return _watch && _watch->isOpen();
}

void PhoneSideSession::activate()
{
    if (_state == ActivationState::Activated) {
        reportActivation(ActivationState::Activated, std::nullopt);
        return;
    }
    std::optional<SessionError> error = RuntimeDirectory::secure(_runtimeDirectory);
    if (!error)
        error = listen();
    if (error) {
        qCWarning(lcWatchSession) << "watch session not activated:" << error->message;
        reportActivation(ActivationState::NotActivated, error);
        return;
    }
    _state = ActivationState::Activated;
    reportActivation(ActivationState::Activated, std::nullopt);
}

void PhoneSideSession::reportActivation(ActivationState state, std::optional<SessionError> error)
{
    QTimer::singleShot(0, this, [this, state, error] {
        if (_delegate)
            _delegate->activationDidComplete(state, error);
    });
}

std::optional<SessionError> PhoneSideSession::listen()
{
    // The lock says which process serves this folder; whoever holds it may replace a
    // socket file left behind by a process that died.
    const QByteArray lockPath = QFile::encodeName(_runtimeDirectory + QLatin1Char('/') + QLatin1String(lockFileName));
    const int lockFd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (lockFd < 0)
        return setupError(QStringLiteral("cannot open the session lock"));
    if (::flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
        ::close(lockFd);
        return SessionError{SessionErrorCode::SetupFailed,
                            QStringLiteral("another process already serves the watch session in ") + _runtimeDirectory};
    }

    const QByteArray path = QFile::encodeName(socketPath());
    struct sockaddr_un address
    {
    };
    address.sun_family = AF_UNIX;
    if (size_t(path.size()) >= sizeof address.sun_path) {
        ::close(lockFd);
        return SessionError{SessionErrorCode::SetupFailed, QStringLiteral("socket path too long: ") + socketPath()};
    }
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));

    struct stat existing
    {
    };
    if (::lstat(path.constData(), &existing) == 0) {
        if (!S_ISSOCK(existing.st_mode)) {
            ::close(lockFd);
            return SessionError{SessionErrorCode::SetupFailed,
                                QStringLiteral("something other than a socket is at ") + socketPath()};
        }
        ::unlink(path.constData());
    }

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        ::close(lockFd);
        return setupError(QStringLiteral("cannot create the session socket"));
    }
    // The mode is set between bind and listen: nobody can connect before it holds.
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 ||
        ::chmod(path.constData(), socketMode) != 0 || ::listen(fd, listenBacklog) != 0) {
        const SessionError error = setupError(QStringLiteral("cannot listen on ") + socketPath());
        ::close(fd);
        ::unlink(path.constData());
        ::close(lockFd);
        return error;
    }
    struct stat made
    {
    };
    ::stat(path.constData(), &made);
    _socketDevice = made.st_dev;
    _socketInode = made.st_ino;

    _server = new QLocalServer(this);
    if (!_server->listen(qintptr(fd))) {
        const SessionError error{SessionErrorCode::SetupFailed,
                                 QStringLiteral("cannot serve the session socket: ") + _server->errorString()};
        delete _server;
        _server = nullptr;
        ::close(fd);
        ::unlink(path.constData());
        ::close(lockFd);
        return error;
    }
    _lockFd = lockFd;
    connect(_server, &QLocalServer::newConnection, this, &PhoneSideSession::acceptConnections);
    return std::nullopt;
}

void PhoneSideSession::stopListening()
{
    if (_server) {
        _server->close();
        delete _server;
        _server = nullptr;
        // Unlink only the file we made: after our lock is gone another process may own the name.
        const QByteArray path = QFile::encodeName(socketPath());
        struct stat current
        {
        };
        if (::lstat(path.constData(), &current) == 0 && quint64(current.st_dev) == _socketDevice &&
            quint64(current.st_ino) == _socketInode)
            ::unlink(path.constData());
    }
    if (_lockFd >= 0) {
        ::close(_lockFd);
        _lockFd = -1;
    }
}

void PhoneSideSession::acceptConnections()
{
    while (QLocalSocket *socket = _server->nextPendingConnection()) {
        if (!posix::peerIsSameUser(socket->socketDescriptor())) {
            qCWarning(lcWatchSession) << "refused a watch session connection from another user";
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto *connection = new FramedConnection(socket, this);
        if (_watch && !_watch->isOpen())
            dropWatch(_watch);
        if (_watch) {
            // One watch at a time; the newcomer is told so and may try again later.
            WireMessage busy;
            busy.kind = WireKind::Busy;
            connection->send(busy);
            connect(connection, &FramedConnection::closed, connection, &QObject::deleteLater);
            connection->closeAfterWriting();
            continue;
        }
        adopt(connection);
    }
}

void PhoneSideSession::adopt(FramedConnection *connection)
{
    _watch = connection;
    connect(connection, &FramedConnection::received, this,
            [this, connection](const WireMessage &message) { handle(connection, message); });
    connect(connection, &FramedConnection::closed, this, [this, connection] { dropWatch(connection); });

    WireMessage welcome;
    welcome.kind = WireKind::Welcome;
    if (_hasApplicationContext)
        welcome.body = EncodableValue(_applicationContext);
    connection->send(welcome);

    if (_delegate)
        _delegate->reachabilityDidChange();
}

void PhoneSideSession::dropWatch(FramedConnection *connection)
{
    connection->disconnect(this);
    connection->deleteLater();
    if (connection != _watch)
        return;
    _watch = nullptr;
    if (_delegate)
        _delegate->reachabilityDidChange();
}

void PhoneSideSession::handle(FramedConnection *connection, const WireMessage &message)
{
    if (message.kind != WireKind::Message) {
        qCWarning(lcWatchSession) << "the watch sent something other than a message; closing its connection";
        connection->abort();
        return;
    }
    if (!isTextKeyedMap(message.body)) {
        connection->send(failure(message.id, SessionErrorCode::MessageRefused,
                                 QStringLiteral("a message must be a map with text keys")));
        return;
    }
    if (!_delegate) {
        connection->send(
            failure(message.id, SessionErrorCode::MessageRefused, QStringLiteral("no one takes messages")));
        return;
    }
    ReplyHandler reply(std::make_shared<ReplyHandler::State>(connection, message.id));
    _delegate->didReceiveMessage(message.body.toMap(), reply);
}

std::optional<SessionError> PhoneSideSession::updateApplicationContext(const EncodableMap &context)
{
    if (_state != ActivationState::Activated)
        return SessionError{SessionErrorCode::NotActivated, QStringLiteral("the session is not activated")};
    if (!isPaired())
        return SessionError{SessionErrorCode::DeviceNotPaired, QStringLiteral("no watch is paired")};
    if (!isWatchAppInstalled())
        return SessionError{SessionErrorCode::WatchAppNotInstalled,
                            QStringLiteral("the watch application is not installed")};
    if (!hasTextKeys(context))
        return SessionError{SessionErrorCode::PayloadUnsupported,
                            QStringLiteral("the context is not a map with text keys")};

    WireMessage update;
    update.kind = WireKind::Context;
    update.body = EncodableValue(context);
    // The same context goes out as the welcome of every later connection; both kinds are
    // named with seven letters, so the two frames are of one size.
    if (encodeWireMessage(update).size() > maxFramePayload)
        return SessionError{SessionErrorCode::PayloadTooLarge, QStringLiteral("the context is too large")};

    _applicationContext = context;
    _hasApplicationContext = true;
    if (isReachable())
        _watch->send(update);
    return std::nullopt;
}

} // namespace platform::watchconnectivity
