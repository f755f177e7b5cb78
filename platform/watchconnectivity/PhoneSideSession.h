#pragma once

#include "SessionTypes.h"
#include "WireMessage.h"

#include "platform/localsocket/LocalSocketLimits.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

namespace platform::localsocket {
class LocalConnection;
class LocalSocketServer;
} // namespace platform::localsocket

namespace platform::watchconnectivity {

// Answers one message from the watch. Copies share one answer: the first call of any
// copy sends it, later calls do nothing. When the last copy goes away unanswered, the
// watch is told at once that no reply will come (NoReply).
class ReplyHandler
{
public:
    ReplyHandler() = default;

    // Sends `reply` (a map with text keys). Returns true when this call answered the
    // message; false when it was answered before or the watch has gone (the reply is dropped).
    // A reply that cannot be carried (keys not text, too large) answers with a failure
    // (PayloadUnsupported / PayloadTooLarge) instead, and also returns false.
    bool operator()(const EncodableMap &reply) const;

    bool hasReplied() const;

private:
    friend class PhoneSideSession;
    struct State;
    explicit ReplyHandler(std::shared_ptr<State> state);
    std::shared_ptr<State> _state;
};

// Receives the phone end's events, always on the thread of the session (the Qt main
// thread) and always from the event loop, never from inside a call into the session.
class PhoneSideSessionDelegate
{
public:
    virtual ~PhoneSideSessionDelegate() = default;
    virtual void activationDidComplete(ActivationState state, const std::optional<SessionError> &error) = 0;
    // There is one watch and it cannot be switched, so this end never goes inactive
    // or deactivates; the two calls exist for delegates written against the full protocol.
    virtual void sessionDidBecomeInactive() {}
    virtual void sessionDidDeactivate() {}
    // A message with text keys from the watch; answer it through `reply`.
    virtual void didReceiveMessage(const EncodableMap &message, const ReplyHandler &reply) = 0;
    virtual void reachabilityDidChange() {}
};

// The phone end of the watch session: listens on <runtime folder>/watch-session.sock,
// serves one watch connection at a time, keeps the latest application context and hands
// it to the watch on every connect, and passes the watch's messages to the delegate.
// A watch that stops mid-frame or leaves its replies unread is dropped (Options::limits).
class PhoneSideSession : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        // Folder of the socket and the pairing record; secured to 0700 on activation.
        QString runtimeDirectory;
        // What one connection may cost; the frame cap is always maxFramePayload.
        localsocket::LocalSocketLimits limits = {};
    };

    // Uses RuntimeDirectory::defaultPath().
    explicit PhoneSideSession(QObject *parent = nullptr);
    PhoneSideSession(Options options, QObject *parent = nullptr);
    ~PhoneSideSession() override;

    // Always true here: the session needs nothing but a local socket.
    static bool isSupported() { return true; }
    static QString socketName();

    // Not owned; must outlive the session or be reset to nullptr first.
    void setDelegate(PhoneSideSessionDelegate *delegate) { _delegate = delegate; }
    PhoneSideSessionDelegate *delegate() const { return _delegate; }

    // Secures the runtime folder and starts listening; activationDidComplete follows from
    // the event loop (Activated, or NotActivated with a SetupFailed error). Calling it on an
    // activated session only reports the completion again.
    void activate();
    ActivationState activationState() const { return _state; }

    // What the pairing record says, read once: a caller that needs both facts asks for this.
    struct Pairing
    {
        bool paired = false;
        bool watchAppInstalled = false;
    };
    Pairing pairing() const;
    // Each reads the pairing record again.
    bool isPaired() const { return pairing().paired; }
    bool isWatchAppInstalled() const { return pairing().watchAppInstalled; }
    // A watch is connected.
    bool isReachable() const;

    // Keeps `context` as the latest and sends it to a connected watch; a watch that
    // connects later receives it on connecting. Refused (nothing kept) when not activated,
    // not paired, not installed, keys not text, or too large for a frame.
    std::optional<SessionError> updateApplicationContext(const EncodableMap &context);
    // The latest kept context (empty before the first).
    const EncodableMap &applicationContext() const { return _applicationContext; }

    QString runtimeDirectory() const { return _runtimeDirectory; }
    QString socketPath() const;

private:
    void reportActivation(ActivationState state, std::optional<SessionError> error);
    std::optional<SessionError> listen();
    void accept(localsocket::LocalConnection *connection);
    void adopt(localsocket::LocalConnection *connection);
    void dropWatch(localsocket::LocalConnection *connection);
    void handle(localsocket::LocalConnection *connection, const QByteArray &payload);

    QString _runtimeDirectory;
    PhoneSideSessionDelegate *_delegate = nullptr;
    ActivationState _state = ActivationState::NotActivated;
    std::unique_ptr<localsocket::LocalSocketServer> _server;
    QPointer<localsocket::LocalConnection> _watch;
    EncodableMap _applicationContext;
    bool _hasApplicationContext = false;
};

} // namespace platform::watchconnectivity
