/*
 * Serves the phone end of the watch session from a local socket server in the runtime folder, with
 * one watch connection adopted at a time. activate() starts listening and reports the outcome to
 * the delegate from the event loop. Each new connection either becomes the watch, welcomed with
 * the last application context, or is told Busy and closed. Frames from the watch must decode as a
 * Message with a text-keyed map; each goes to the delegate with a ReplyHandler whose shared state
 * answers once, with the reply or, when the last copy goes unanswered, a NoReply failure. Pairing
 * is read from the record on each call.
 */
#include "PhoneSideSession.h"

#include "FrameReader.h"
#include "PairingRecord.h"
#include "RuntimeDirectory.h"
#include "SessionLog.h"

#include "platform/localsocket/LocalSocketServer.h"

#include <QTimer>

namespace platform::watchconnectivity {

using localsocket::LocalConnection;
using localsocket::LocalServerError;
using localsocket::LocalSocketServer;

namespace {

constexpr auto socketBaseName = "watch-session";
constexpr auto socketFileName = "watch-session.sock";
// One watch, and a few newcomers being told that it is there.
constexpr int maxConnections = 4;

WireMessage failure(qint64 id, SessionErrorCode code, const QString &text)
{
    WireMessage message;
    message.kind = WireKind::Failure;
    message.id = id;
    message.error = code;
    message.text = text;
    return message;
}

enum class SendResult { Sent, TooLarge, Closed };

// Returns Closed for a null or closed connection and when sendFrame refuses, so callers need no
// separate check. TooLarge is decided before anything is written.
SendResult send(LocalConnection *connection, const WireMessage &message)
{
    if (!connection || !connection->isOpen())
        return SendResult::Closed;
    const QByteArray payload = encodeWireMessage(message);
    if (payload.size() > maxFramePayload)
        return SendResult::TooLarge;
    return connection->sendFrame(payload) ? SendResult::Sent : SendResult::Closed;
}

} // namespace

// ---------------------------------------------------------------------------------------

struct ReplyHandler::State
{
    State(LocalConnection *to, qint64 requestId)
        : connection(to)
        , id(requestId)
    {
    }
    ~State()
    {
        // Runs when the last ReplyHandler sharing this state is destroyed, so a delegate that
        // drops the handler without answering still ends the watch's wait.
        if (!replied)
            send(connection, failure(id, SessionErrorCode::NoReply, QStringLiteral("the phone did not reply")));
    }

    // If the connection is deleted before the handler, this reads null and send returns Closed.
    QPointer<LocalConnection> connection;
    qint64 id;
    bool replied = false;
};

ReplyHandler::ReplyHandler(std::shared_ptr<State> state)
    : _state(std::move(state))
{
}

bool ReplyHandler::operator()(const EncodableMap &reply) const
{
    // A handler without state, or a second call, does nothing and returns false.
    if (!_state || _state->replied)
        return false;
    // Marked before the checks, so a reply that fails to go out still counts as the one answer and
    // the destructor adds no NoReply.
    _state->replied = true;
    LocalConnection *connection = _state->connection;
    if (!connection || !connection->isOpen())
        return false;
    if (!hasTextKeys(reply)) {
        send(connection, failure(_state->id, SessionErrorCode::PayloadUnsupported,
                                 QStringLiteral("the reply is not a map with text keys")));
        return false;
    }
    WireMessage message;
    message.kind = WireKind::Reply;
    message.id = _state->id;
    message.body = EncodableValue(reply);
    switch (send(connection, message)) {
    case SendResult::Sent:
        return true;
    // A reply over the cap is replaced by a failure under the same id, so the watch still gets an
    // answer.
    case SendResult::TooLarge:
        send(connection,
             failure(_state->id, SessionErrorCode::PayloadTooLarge, QStringLiteral("the reply is too large")));
        return false;
    case SendResult::Closed:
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
    LocalSocketServer::Options serverOptions;
    serverOptions.folder = _runtimeDirectory;
    serverOptions.name = QLatin1String(socketBaseName);
    serverOptions.limits = options.limits;
    // The server's frame cap is set to the wire cap, whatever limits the caller passed.
    serverOptions.limits.maxFramePayload = maxFramePayload;
    serverOptions.maxConnections = maxConnections;
    // Owned by `_server` alone, without a QObject parent: the destructor decides when it goes.
    _server = std::make_unique<LocalSocketServer>(std::move(serverOptions));
    connect(_server.get(), &LocalSocketServer::newConnection, this, &PhoneSideSession::accept);
}

PhoneSideSession::~PhoneSideSession()
{
    // Cleared before the server is destroyed, so any close reported while it tears down its
    // connections finds no watch and no delegate.
    _delegate = nullptr;
    _watch = nullptr;
    _server.reset();
}

QString PhoneSideSession::socketName()
{
    return QLatin1String(socketFileName);
}

QString PhoneSideSession::socketPath() const
{
    return _server->socketPath();
}

PhoneSideSession::Pairing PhoneSideSession::pairing() const
{
    // The watch writes the record when it first starts: here a paired watch always has the application.
    const bool recorded = PairingRecord::exists(_runtimeDirectory);
    return Pairing{.paired = recorded, .watchAppInstalled = recorded};
}

bool PhoneSideSession::isReachable() const
{
    return _watch && _watch->isOpen();
}

void PhoneSideSession::activate()
{
    // Activating again only reports success again.
    if (_state == ActivationState::Activated) {
        reportActivation(ActivationState::Activated, std::nullopt);
        return;
    }
    if (const std::optional<SessionError> error = listen()) {
        qCWarning(lcWatchSession) << "watch session not activated:" << error->message;
        reportActivation(ActivationState::NotActivated, *error);
        return;
    }
    _state = ActivationState::Activated;
    reportActivation(ActivationState::Activated, std::nullopt);
}

void PhoneSideSession::reportActivation(ActivationState state, std::optional<SessionError> error)
{
    // Posted, so the delegate never hears of activation inside its own activate() call. With the
    // session as the timer's context, the call is dropped if the session has been destroyed.
    QTimer::singleShot(0, this, [this, state, error] {
        if (_delegate)
            _delegate->activationDidComplete(state, error);
    });
}

std::optional<SessionError> PhoneSideSession::listen()
{
    const std::optional<LocalServerError> error = _server->listen();
    if (!error)
        return std::nullopt;
    // A socket already served by another process gets its own message naming the folder; other
    // failures pass on the server's reason.
    if (error->code == LocalServerError::Code::AlreadyServed)
        return SessionError{SessionErrorCode::SetupFailed,
                            QStringLiteral("another process already serves the watch session in ") + _runtimeDirectory};
    return SessionError{SessionErrorCode::SetupFailed, error->reason};
}

void PhoneSideSession::accept(LocalConnection *connection)
{
    if (_watch) {
        // A watch that closed cleanly and reconnected at once has its close waiting to be read:
        // read it now, so the newcomer finds the place free instead of being told "busy".
        _watch->readNow();
        // readNow may emit closed, whose handler runs dropWatch and clears _watch; hence _watch is
        // checked again.
        if (_watch && !_watch->isOpen())
            dropWatch(_watch);
    }
    if (_watch) {
        // One watch at a time; the newcomer is told so and may try again later.
        WireMessage busy;
        busy.kind = WireKind::Busy;
        send(connection, busy);
        // Busy is queued first, so the newcomer receives it before the close.
        connection->closeAfterWriting();
        return;
    }
    adopt(connection);
}

void PhoneSideSession::adopt(LocalConnection *connection)
{
    _watch = connection;
    connect(connection, &LocalConnection::frameReceived, this,
            [this, connection](const QByteArray &payload) { handle(connection, payload); });
    // The lambdas capture the connection itself, so a signal is handled for the connection that
    // sent it even after _watch has changed.
    connect(connection, &LocalConnection::closed, this, [this, connection] { dropWatch(connection); });

    WireMessage welcome;
    welcome.kind = WireKind::Welcome;
    // A watch that connects after a context update gets that context in the welcome; without one,
    // the welcome has no body.
    if (_hasApplicationContext)
        welcome.body = EncodableValue(_applicationContext);
    send(connection, welcome);

    if (_delegate)
        _delegate->reachabilityDidChange();
}

void PhoneSideSession::dropWatch(LocalConnection *connection)
{
    // The server deletes the connection once its close has been reported.
    connection->disconnect(this);
    // The connection is detached from this session first, so the closed signal that abort may
    // raise cannot call dropWatch again.
    connection->abort();
    // A connection that is not the current watch changes nothing else.
    if (connection != _watch)
        return;
    _watch = nullptr;
    if (_delegate)
        _delegate->reachabilityDidChange();
}

void PhoneSideSession::handle(LocalConnection *connection, const QByteArray &payload)
{
    const std::optional<WireMessage> decoded = decodeWireMessage(payload);
    // An undecodable frame, or anything but a Message, ends the connection instead of getting an
    // answer.
    if (!decoded || decoded->kind != WireKind::Message) {
        qCWarning(lcWatchSession) << "the watch sent something other than a message; closing its connection";
        connection->abort();
        return;
    }
    const WireMessage &message = *decoded;
    if (!isTextKeyedMap(message.body)) {
        send(connection, failure(message.id, SessionErrorCode::MessageRefused,
                                 QStringLiteral("a message must be a map with text keys")));
        return;
    }
    if (!_delegate) {
        send(connection,
             failure(message.id, SessionErrorCode::MessageRefused, QStringLiteral("no one takes messages")));
        return;
    }
    // Built for each message. If the delegate neither answers nor keeps a copy, the State
    // destructor sends NoReply when this handler goes out of scope.
    ReplyHandler reply(std::make_shared<ReplyHandler::State>(connection, message.id));
    _delegate->didReceiveMessage(message.body.toMap(), reply);
}

std::optional<SessionError> PhoneSideSession::updateApplicationContext(const EncodableMap &context)
{
    // The checks run in order (activation, pairing, installed app, key type, size); the first to
    // fail is returned and nothing is stored.
    if (_state != ActivationState::Activated)
        return SessionError{SessionErrorCode::NotActivated, QStringLiteral("the session is not activated")};
    // Both pairing fields come from the one record, so these two checks pass or fail together.
    const Pairing watch = pairing();
    if (!watch.paired)
        return SessionError{SessionErrorCode::DeviceNotPaired, QStringLiteral("no watch is paired")};
    if (!watch.watchAppInstalled)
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

    // Stored only once it is known to fit, so every later welcome fits as well.
    _applicationContext = context;
    _hasApplicationContext = true;
    // Without a reachable watch, the context still goes out in the next connection's welcome.
    if (isReachable())
        send(_watch, update);
    return std::nullopt;
}

} // namespace platform::watchconnectivity
