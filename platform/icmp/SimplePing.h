#pragma once

#include "platform/icmp/EchoPacket.h"
#include "platform/icmp/HostLookup.h"
#include "platform/icmp/SimplePingDelegate.h"

#include <QHostAddress>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

class QSocketNotifier;

namespace platform::icmp {

// The kind of ICMP socket a client uses.
enum class SocketKind {
    // A datagram socket where net.ipv4.ping_group_range allows it, else raw.
    Automatic,
    // SOCK_DGRAM with IPPROTO_ICMP(V6): no privilege needed; the kernel sets
    // the identifier to the socket's port and hands over only replies to it.
    Datagram,
    // SOCK_RAW: needs CAP_NET_RAW and sees every echo reply of the host.
    Raw,
};

// An ICMP echo client for one host: start() resolves the host and opens a
// socket, then each sendPing() sends one echo request with the default
// payload. Replies count only when their identifier, sequence number, payload
// and source match one of the client's latest `timedRequests` requests.
//
// Lives on the application's main thread; every delegate call comes from there
// (see SimplePingDelegate). After stop() nothing more is reported, not even a
// resolution that finishes later.
class SimplePing final : public QObject
{
    Q_OBJECT

public:
    // How many of the latest requests keep their send time, so that a reply to
    // them can be timed; a reply to an older one is reported as unexpected.
    static constexpr std::size_t timedRequests = 64;

    explicit SimplePing(QString hostName, QObject *parent = nullptr);
    ~SimplePing() override;

    const QString &hostName() const { return _hostName; }

    // Not owned; it must outlive the client or be cleared first.
    void setDelegate(SimplePingDelegate *delegate) { _delegate = delegate; }
    SimplePingDelegate *delegate() const { return _delegate; }

    // Which socket start() opens. Only before start().
    void setSocketKind(SocketKind kind) { _socketKind = kind; }
    SocketKind socketKind() const { return _socketKind; }

    // Once started: the socket in use (Datagram or Raw) and the target.
    std::optional<SocketKind> openSocketKind() const { return _openSocketKind; }
    std::optional<QHostAddress> hostAddress() const;
    quint16 identifier() const { return _requests.identifier; }
    quint16 nextSequenceNumber() const { return _requests.nextSequenceNumber; }

    // Reports did-start or did-fail later, from the event loop. Ignored while
    // already starting or started.
    void start();
    // One echo request; did-send or did-fail-to-send is reported before this
    // returns. Ignored until did-start.
    void sendPing();
    void stop();

private:
    enum class State { Stopped, Resolving, Started };

    void didResolve(const ResolvedAddress &address);
    bool openSocket(int family, SocketKind kind, SimplePingError *error);
    void readReplies();
    void fail(const SimplePingError &error);
    std::optional<std::chrono::steady_clock::time_point> sentTime(quint16 sequenceNumber) const;

    struct SentRequest
    {
        quint16 sequenceNumber = 0;
        std::optional<std::chrono::steady_clock::time_point> at;
    };

    QString _hostName;
    SimplePingDelegate *_delegate = nullptr;
    SocketKind _socketKind = SocketKind::Automatic;
    State _state = State::Stopped;
    std::shared_ptr<HostLookup> _lookup;
    int _socket = -1;
    std::unique_ptr<QSocketNotifier> _notifier;
    std::optional<SocketKind> _openSocketKind;
    ResolvedAddress _target;
    EchoRequests _requests;
    // Indexed by sequence number modulo timedRequests; grows with the
    // requests sent, so a client that sends one request (as each restart of a
    // ping does) keeps one entry, not timedRequests.
    std::vector<SentRequest> _sentRequests;
};

} // namespace platform::icmp
