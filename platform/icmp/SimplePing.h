#pragma once

#include "platform/icmp/EchoPacket.h"
#include "platform/icmp/HostLookup.h"
#include "platform/icmp/PingEngine.h"
#include "platform/icmp/SimplePingDelegate.h"

#include <QHostAddress>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace platform::icmp {

// An ICMP echo client for one host: start() resolves the host and takes the
// process's ICMP socket for its family from the engine, then each sendPing()
// sends one echo request with the default payload. The client's requests are
// numbered 0, 1, 2, ... in what it reports (on the wire the engine numbers the
// requests of all clients together), and a reply counts for the latest
// `timedRequests` of them only.
//
// Lives on the application's main thread; every delegate call comes from there
// (see SimplePingDelegate). After stop() nothing more is reported, not even a
// resolution that finishes later.
class SimplePing final : private EchoReceiver
{
public:
    // How many of the latest requests stay in flight, so that a reply to them
    // is timed; a reply to an older one is dropped.
    static constexpr std::size_t timedRequests = 64;

    // Through the process's engine, or through `engine`, which must outlive it.
    explicit SimplePing(QString hostName);
    SimplePing(QString hostName, PingEngine &engine);
    ~SimplePing();
    SimplePing(const SimplePing &) = delete;
    SimplePing &operator=(const SimplePing &) = delete;

    const QString &hostName() const { return _hostName; }

    // Not owned; it must outlive the client or be cleared first.
    void setDelegate(SimplePingDelegate *delegate) { _delegate = delegate; }
    SimplePingDelegate *delegate() const { return _delegate; }

    // Which socket start() takes. Only before start().
    void setSocketKind(SocketKind kind) { _socketKind = kind; }
    SocketKind socketKind() const { return _socketKind; }

    // Once started: the socket in use (Datagram or Raw) and the target.
    std::optional<SocketKind> openSocketKind() const;
    std::optional<QHostAddress> hostAddress() const;
    // The identifier in the requests (the socket's, shared with other clients).
    quint16 identifier() const;
    quint16 nextSequenceNumber() const { return _nextSequenceNumber; }

    // Reports did-start or did-fail later, from the event loop. Ignored while
    // already starting or started.
    void start();
    // One echo request; did-send or did-fail-to-send is reported before this
    // returns. Ignored until did-start.
    void sendPing();
    void stop();

private:
    enum class State { Stopped, Resolving, Started };

    struct SentRequest
    {
        PingEngine::RequestHandle handle;
        quint16 sequenceNumber = 0;
    };

    void didResolve(const ResolvedAddress &address);
    void fail(const SimplePingError &error);
    void echoReplyReceived(quint16 tag, QByteArrayView icmp, std::chrono::nanoseconds roundTripTime) override;
    void echoDuplicateReceived(quint16 tag, QByteArrayView icmp) override;

    QString _hostName;
    QPointer<PingEngine> _engine;
    SimplePingDelegate *_delegate = nullptr;
    SocketKind _socketKind = SocketKind::Automatic;
    State _state = State::Stopped;
    std::shared_ptr<HostLookup> _lookup;
    PingEngine::SocketRef _socket;
    ResolvedAddress _target;
    QHostAddress _address;
    quint16 _nextSequenceNumber = 0;
    // Oldest first; at most timedRequests.
    std::vector<SentRequest> _sent;
};

} // namespace platform::icmp
