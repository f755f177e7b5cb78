/*
 * Runs the watch end's link to the phone. activate() secures the folder and the pairing record,
 * then connectToPhone() opens a local socket. socketConnected() checks that the peer runs as the
 * same user and wraps the socket in a FramedConnection, and the phone's Welcome frame makes the
 * link reachable. Every frame passes through handle(), which routes replies and failures by id and
 * aborts on anything outside the protocol. A closed link fails all pending messages and, once
 * activated, schedules another attempt; after delegate calls a QPointer check follows, because a
 * delegate may destroy the session.
 */
#include "WatchSideSession.h"

#include "FramedConnection.h"
#include "PairingRecord.h"
#include "PhoneSideSession.h"
#include "RuntimeDirectory.h"
#include "SessionLog.h"

#include "platform/posix/PeerCredentials.h"

#include <QLocalSocket>
#include <QTimer>

#include <utility>

namespace platform::watchconnectivity {

WatchSideSession::WatchSideSession(QObject *parent)
    : WatchSideSession(Options{RuntimeDirectory::defaultPath()}, parent)
{
}

WatchSideSession::WatchSideSession(Options options, QObject *parent)
    : QObject(parent)
    , _options(std::move(options))
    , _reconnectTimer(new QTimer(this))
    , _handshakeTimer(new QTimer(this))
{
    // Single-shot, so each failed attempt schedules exactly one retry through scheduleReconnect
    // rather than polling.
    _reconnectTimer->setSingleShot(true);
    _reconnectTimer->setInterval(_options.reconnectInterval);
    connect(_reconnectTimer, &QTimer::timeout, this, &WatchSideSession::connectToPhone);

    // A phone end that accepts but never greets must not hold activation or the link forever.
    _handshakeTimer->setSingleShot(true);
    _handshakeTimer->setInterval(_options.replyTimeout);
    connect(_handshakeTimer, &QTimer::timeout, this, [this] {
        if (_phone)
            _phone->abort();
    });
}

WatchSideSession::~WatchSideSession()
{
    // Cleared first so that no delegate call can come out of the teardown below.
    _delegate = nullptr;
    if (_connecting) {
        _connecting->disconnect(this);
        delete _connecting.data();
    }
    delete _phone.data();
}

void WatchSideSession::activate()
{
    if (_state == ActivationState::Activated) {
        // Deferred even here, so the delegate is never called from inside activate().
        QTimer::singleShot(0, this, [this] {
            if (_delegate)
                _delegate->activationDidComplete(ActivationState::Activated, std::nullopt);
        });
        return;
    }
    // A second call while the first attempt runs adds nothing; the one completion answers both.
    if (_activating)
        return;
    std::optional<SessionError> error = RuntimeDirectory::secure(_options.runtimeDirectory);
    if (!error)
        error = PairingRecord::ensure(_options.runtimeDirectory);
    if (error) {
        qCWarning(lcWatchSession) << "watch session not activated:" << error->message;
        // The state stays NotActivated, so a later activate() tries the whole setup again.
        QTimer::singleShot(0, this, [this, error] {
            if (_delegate)
                _delegate->activationDidComplete(ActivationState::NotActivated, error);
        });
        return;
    }
    _activating = true;
    // Deferred so that the attempt, and with it the completion, starts from the event loop.
    QTimer::singleShot(0, this, &WatchSideSession::connectToPhone);
}

void WatchSideSession::connectToPhone()
{
    if (_phone || _connecting)
        return;
    auto *socket = new QLocalSocket(this);
    _connecting = socket;
    connect(socket, &QLocalSocket::connected, this, [this, socket] { socketConnected(socket); });
    connect(socket, &QLocalSocket::errorOccurred, this, [this, socket](QLocalSocket::LocalSocketError) {
        // Ignores an error from a socket that is no longer the current attempt, such as one
        // already handed on after connecting.
        if (socket != _connecting)
            return;
        socket->disconnect(this);
        socket->deleteLater();
        _connecting = nullptr;
        attemptFailed();
    });
    socket->connectToServer(_options.runtimeDirectory + QLatin1Char('/') + PhoneSideSession::socketName());
}

void WatchSideSession::socketConnected(QLocalSocket *socket)
{
    // The attempt's handlers are removed so that a later socket error no longer reaches them.
    socket->disconnect(this);
    _connecting = nullptr;
    // A socket at the expected path that another user serves is treated as a failed attempt, so
    // reconnecting goes on.
    if (!posix::peerIsSameUser(socket->socketDescriptor())) {
        qCWarning(lcWatchSession) << "the session socket is served by another user; not using it";
        socket->abort();
        socket->deleteLater();
        attemptFailed();
        return;
    }
    auto *connection = new FramedConnection(socket, this);
    _phone = connection;
    connect(connection, &FramedConnection::received, this, &WatchSideSession::handle);
    connect(connection, &FramedConnection::closed, this, [this, connection] {
        connection->disconnect(this);
        connection->deleteLater();
        if (connection == _phone)
            connectionClosed();
    });
    // The link counts as reachable only after the phone's Welcome; until then this timer bounds
    // the wait to replyTimeout.
    _handshakeTimer->start();
}

void WatchSideSession::attemptFailed()
{
    QPointer<WatchSideSession> self(this);
    // A first attempt that fails still completes activation as Activated; the session then keeps
    // retrying.
    if (_activating) {
        finishActivation();
        // The delegate may have destroyed the session during the completion; nothing may be
        // touched then.
        if (!self)
            return;
    }
    scheduleReconnect();
}

void WatchSideSession::handle(const WireMessage &message)
{
    switch (message.kind) {
    case WireKind::Welcome:
        if (_reachable)
            break;
        welcomed(message.body);
        return;
    case WireKind::Busy:
        qCDebug(lcWatchSession) << "another watch holds the session; trying again later";
        _phone->abort();
        return;
    case WireKind::Context:
        // A context before the Welcome, or one that is not a text-keyed map, breaks the protocol.
        if (!_reachable || !isTextKeyedMap(message.body))
            break;
        receiveContext(message.body);
        return;
    case WireKind::Reply:
        // A reply whose id has no pending entry, such as one arriving after its timeout, is
        // ignored.
        if (std::optional<Pending> pending = takePending(message.id)) {
            if (isTextKeyedMap(message.body)) {
                if (pending->onReply)
                    pending->onReply(message.body.toMap());
            } else if (pending->onError) {
                pending->onError(
                    {SessionErrorCode::PayloadUnsupported, QStringLiteral("the reply is not a map with text keys")});
            }
        }
        return;
    case WireKind::Failure:
        if (std::optional<Pending> pending = takePending(message.id); pending && pending->onError)
            pending->onError({message.error, message.text});
        return;
    // The phone end never sends messages to the watch, so one falls through to the protocol break.
    case WireKind::Message:
        break;
    }
    qCWarning(lcWatchSession) << "the phone end broke the session protocol; closing the connection";
    _phone->abort();
}

void WatchSideSession::welcomed(const EncodableValue &context)
{
    // A null context means the phone kept none; anything else except a text-keyed map is refused.
    if (!context.isNull() && !isTextKeyedMap(context)) {
        _phone->abort();
        return;
    }
    _handshakeTimer->stop();
    _reachable = true;
    // A null or unchanged context is not reported, and the previous one stays kept.
    const bool changed = context.isMap() && !(context.toMap() == _receivedContext);
    if (changed)
        _receivedContext = context.toMap();

    QPointer<WatchSideSession> self(this);
    if (_activating) {
        finishActivation();
        if (!self)
            return;
    }
    if (changed && _delegate) {
        // A copy, because the delegate may destroy the session while it still holds the reference
        // it was given.
        const EncodableMap received = _receivedContext;
        _delegate->didReceiveApplicationContext(received);
        if (!self)
            return;
    }
    if (_delegate)
        _delegate->reachabilityDidChange();
}

void WatchSideSession::receiveContext(const EncodableValue &context)
{
    if (context.toMap() == _receivedContext)
        return;
    _receivedContext = context.toMap();
    if (_delegate) {
        const EncodableMap received = _receivedContext;
        _delegate->didReceiveApplicationContext(received);
    }
}

void WatchSideSession::connectionClosed()
{
    _phone = nullptr;
    _handshakeTimer->stop();
    const bool wasReachable = std::exchange(_reachable, false);
    // Moved out first so that callbacks which send new messages or destroy the session do not
    // touch the map being walked.
    std::map<qint64, Pending> pending = std::exchange(_pending, {});

    QPointer<WatchSideSession> self(this);
    for (auto &[id, waiting] : pending) {
        delete waiting.timer;
        if (waiting.onError)
            waiting.onError({SessionErrorCode::PeerDisconnected, QStringLiteral("the phone end went away")});
        if (!self)
            return;
    }
    // While activating, the link was never reachable, so only the completion is reported.
    if (_activating) {
        finishActivation();
        if (!self)
            return;
    } else if (wasReachable && _delegate) {
        _delegate->reachabilityDidChange();
        if (!self)
            return;
    }
    scheduleReconnect();
}

void WatchSideSession::finishActivation()
{
    if (!_activating)
        return;
    _activating = false;
    _state = ActivationState::Activated;
    if (_delegate)
        _delegate->activationDidComplete(ActivationState::Activated, std::nullopt);
}

void WatchSideSession::scheduleReconnect()
{
    // No retry before activation completes, while a link or an attempt exists, or while one is
    // already scheduled.
    if (_state == ActivationState::Activated && !_phone && !_connecting && !_reconnectTimer->isActive())
        _reconnectTimer->start();
}

void WatchSideSession::sendMessage(const EncodableMap &message, ReplyCallback onReply, ErrorCallback onError)
{
    if (_state != ActivationState::Activated)
        return failLater(onError, {SessionErrorCode::NotActivated, QStringLiteral("the session is not activated")});
    if (!_reachable || !_phone)
        return failLater(onError, {SessionErrorCode::NotReachable, QStringLiteral("the phone is not reachable")});
    if (!hasTextKeys(message))
        return failLater(
            onError, {SessionErrorCode::PayloadUnsupported, QStringLiteral("the message is not a map with text keys")});

    WireMessage wire;
    wire.kind = WireKind::Message;
    // Ids start at 1 and are never reused within a session, so a late reply cannot match a newer
    // message.
    wire.id = ++_nextId;
    wire.body = EncodableValue(message);
    switch (_phone->send(wire)) {
    case FramedConnection::SendResult::Sent:
        break;
    case FramedConnection::SendResult::TooLarge:
        return failLater(onError, {SessionErrorCode::PayloadTooLarge, QStringLiteral("the message is too large")});
    case FramedConnection::SendResult::Closed:
        return failLater(onError, {SessionErrorCode::NotReachable, QStringLiteral("the phone is not reachable")});
    }

    const qint64 id = wire.id;
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setInterval(_options.replyTimeout);
    connect(timer, &QTimer::timeout, this, [this, id] {
        if (std::optional<Pending> pending = takePending(id); pending && pending->onError)
            pending->onError({SessionErrorCode::ReplyTimedOut, QStringLiteral("the phone did not reply in time")});
    });
    _pending.emplace(id, Pending{std::move(onReply), std::move(onError), timer});
    timer->start();
}

std::optional<WatchSideSession::Pending> WatchSideSession::takePending(qint64 id)
{
    // Removing the entry makes exactly one of reply, failure, timeout or disconnect reach the
    // callbacks; the later ones find nothing.
    const auto found = _pending.find(id);
    if (found == _pending.end())
        return std::nullopt;
    Pending pending = std::move(found->second);
    _pending.erase(found);
    pending.timer->stop();
    pending.timer->deleteLater();
    pending.timer = nullptr;
    return pending;
}

void WatchSideSession::failLater(const ErrorCallback &onError, SessionError error)
{
    // With the session as context, the call is dropped if the session is destroyed before the
    // event loop runs it.
    QTimer::singleShot(0, this, [onError, error] {
        if (onError)
            onError(error);
    });
}

} // namespace platform::watchconnectivity
