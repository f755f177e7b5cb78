#pragma once

#include "SessionTypes.h"
#include "WireMessage.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <map>
#include <optional>

class QLocalSocket;
class QTimer;

namespace platform::watchconnectivity {

class FramedConnection;

// Receives the watch end's events, always on the thread of the session (the Qt main
// thread) and always from the event loop, never from inside a call into the session.
class WatchSideSessionDelegate
{
public:
    virtual ~WatchSideSessionDelegate() = default;
    virtual void activationDidComplete(ActivationState state, const std::optional<SessionError> &error) = 0;
    // A context from the phone that differs from the one received before.
    virtual void didReceiveApplicationContext(const EncodableMap &context) = 0;
    virtual void reachabilityDidChange() {}
};

// The watch end of the watch session: writes the pairing record, connects to the phone
// end's socket (and keeps trying while the phone is away), keeps the last application
// context received and sends messages that each get exactly one reply or one error.
class WatchSideSession : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        // Folder of the socket and the pairing record; secured to 0700 on activation.
        QString runtimeDirectory;
        // How long a message waits for its reply before failing with ReplyTimedOut.
        std::chrono::milliseconds replyTimeout = std::chrono::seconds(15);
        // Pause between attempts to reach an absent phone end.
        std::chrono::milliseconds reconnectInterval = std::chrono::seconds(1);
    };

    using ReplyCallback = std::function<void(const EncodableMap &reply)>;
    using ErrorCallback = std::function<void(const SessionError &error)>;

    // Uses RuntimeDirectory::defaultPath() and the default bounds.
    explicit WatchSideSession(QObject *parent = nullptr);
    WatchSideSession(Options options, QObject *parent = nullptr);
    // Messages still waiting are dropped with the session: neither callback runs.
    ~WatchSideSession() override;

    // Always true here: the session needs nothing but a local socket.
    static bool isSupported() { return true; }

    // Not owned; must outlive the session or be reset to nullptr first.
    void setDelegate(WatchSideSessionDelegate *delegate) { _delegate = delegate; }
    WatchSideSessionDelegate *delegate() const { return _delegate; }

    // Secures the runtime folder, writes the pairing record when missing and makes a
    // first attempt to reach the phone. activationDidComplete follows once that attempt
    // has ended, so receivedApplicationContext() already holds what a running phone end
    // kept; then didReceiveApplicationContext (when a context came) and
    // reachabilityDidChange (when the phone was reached). Calling it on an activated
    // session only reports the completion again.
    void activate();
    ActivationState activationState() const { return _state; }

    // The phone end is connected.
    bool isReachable() const { return _reachable; }

    // The last context received from the phone (empty before the first).
    const EncodableMap &receivedApplicationContext() const { return _receivedContext; }

    // Sends `message` (a map with text keys). Exactly one of the callbacks runs, exactly
    // once, from the event loop: onReply with the phone's reply, or onError when the
    // session is not activated or not reachable, the message cannot be carried, the
    // phone refuses it or drops it, the connection ends, or replyTimeout passes.
    void sendMessage(const EncodableMap &message, ReplyCallback onReply, ErrorCallback onError);

    QString runtimeDirectory() const { return _options.runtimeDirectory; }

private:
    struct Pending
    {
        ReplyCallback onReply;
        ErrorCallback onError;
        QTimer *timer = nullptr;
    };

    void connectToPhone();
    void socketConnected(QLocalSocket *socket);
    void attemptFailed();
    void handle(const WireMessage &message);
    void welcomed(const EncodableValue &context);
    void connectionClosed();
    void finishActivation();
    void scheduleReconnect();
    void receiveContext(const EncodableValue &context);
    std::optional<Pending> takePending(qint64 id);
    void failLater(const ErrorCallback &onError, SessionError error);

    Options _options;
    WatchSideSessionDelegate *_delegate = nullptr;
    ActivationState _state = ActivationState::NotActivated;
    bool _activating = false;
    bool _reachable = false;
    bool _contextPending = false; // a context came during activation, reported after it
    QPointer<QLocalSocket> _connecting;
    QPointer<FramedConnection> _phone;
    QTimer *_reconnectTimer;
    QTimer *_handshakeTimer;
    EncodableMap _receivedContext;
    std::map<qint64, Pending> _pending;
    qint64 _nextId = 0;
};

} // namespace platform::watchconnectivity
