#pragma once

#include "platform/icmp/DeadlineQueue.h"
#include "platform/icmp/HostLookup.h"
#include "platform/icmp/SimplePingError.h"

#include <QBasicTimer>
#include <QByteArray>
#include <QByteArrayView>
#include <QObject>

#include <array>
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

// Whoever sent a request through the engine hears of its reply here, from the
// engine's event loop. It may retire requests, release its socket or be
// deleted from inside either call.
class EchoReceiver
{
public:
    // The first reply to a request; `icmp` is the reply's ICMP message.
    // `roundTripTime` runs from just before the request was sent to the
    // kernel's receipt of the reply, on a monotonic clock.
    virtual void echoReplyReceived(quint16 tag, QByteArrayView icmp, std::chrono::nanoseconds roundTripTime) = 0;
    // Another reply to a request that already had one, while it is not retired.
    virtual void echoDuplicateReceived(quint16 tag, QByteArrayView icmp) = 0;

protected:
    ~EchoReceiver() = default;
};

// Every ICMP echo request of the process goes through one engine, on the main
// thread: one socket (and one notifier) per address family and socket kind,
// opened when a first client needs it and closed when the last one has let
// go; a table of the requests in flight, each a small record found
// again from the reply's sequence number; and one precise timer over a queue
// of deadlines, which the pings' time-outs and resend intervals use instead of
// timers of their own.
//
// Sequence numbers are the engine's, shared by all requests on a socket and
// taken in turn (wrapping at 2^16), so that thousands of pings to the same or
// different hosts never share one while in flight; a reply counts when its sequence number names a request in flight
// on that socket, it comes from that request's target, carries the request's
// payload (a per-request nonce) and, on a raw socket, the socket's identifier
// and a correct checksum. Anything else is dropped: late replies to requests
// already retired, replies to other programs' pings on a raw socket.
class PingEngine final : public QObject
{
    Q_OBJECT

public:
    using Clock = std::chrono::steady_clock;

    // A socket in use by a client; see acquire().
    struct SocketRef
    {
        int index = -1;
        explicit operator bool() const { return index >= 0; }
    };

    // Names one request in the table; stale once retired.
    struct RequestHandle
    {
        quint32 slot = 0;
        quint32 generation = 0; // 0: names nothing
        explicit operator bool() const { return generation != 0; }
    };

    // What the engine has seen since it was made.
    struct Statistics
    {
        quint64 sent = 0;
        quint64 sendFailures = 0;
        quint64 replies = 0;    // first replies handed to their receiver
        quint64 duplicates = 0; // further replies to a request not yet retired
        quint64 dropped = 0;    // replies to nothing in flight, or not ours
    };

    explicit PingEngine(QObject *parent = nullptr);
    ~PingEngine() override;

    // The process's engine, made on first use and owned by the application
    // object. Main thread only.
    static PingEngine &shared();

    // --- sockets
    // A socket of `family` (AF_INET or AF_INET6) and `kind` for a client,
    // opened when none is; none with the reason when it cannot be opened.
    // Automatic takes a datagram socket and falls back to raw where datagram
    // ones are refused. Each successful call needs one release().
    SocketRef acquire(int family, SocketKind kind, SimplePingError *error);
    void release(SocketRef socket);
    SocketKind kindOf(SocketRef socket) const;
    // The identifier in this socket's requests (for datagram sockets the kernel's).
    quint16 identifierOf(SocketRef socket) const;
    // Open sockets: at most one per family and kind.
    int openSocketCount() const;

    // --- requests
    // Sends one echo request to `target` with the engine's next free sequence
    // number; its reply goes to `receiver` with `tag`. `packet` gets the ICMP
    // message as built. An empty handle when the send failed (`error` set):
    // nothing is then in flight. The request stays in the table, replied or
    // not, until retire(), which its sender must call.
    RequestHandle send(SocketRef socket, const ResolvedAddress &target, EchoReceiver *receiver, quint16 tag,
                       QByteArray *packet, SimplePingError *error);
    void retire(RequestHandle request);
    // Requests in the table now.
    std::size_t requestsInFlight() const;
    const Statistics &statistics() const { return _statistics; }

    // --- deadlines
    // `callback` runs from the event loop at `at` or, if the loop is busy,
    // as soon after as it can; never before. One precise timer serves them all.
    DeadlineQueue::Handle schedule(Clock::time_point at, DeadlineQueue::Callback callback);
    void cancel(DeadlineQueue::Handle &deadline);
    bool isScheduled(DeadlineQueue::Handle deadline) const { return _deadlines.isScheduled(deadline); }

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    struct Socket;
    struct Request;
    struct PendingReply;

    bool openSocket(int index, SimplePingError *error);
    void closeSocket(int index);
    void readSocket(int index);
    void drainWithoutDispatch(int index);
    std::size_t receiveInto(int index, std::vector<PendingReply> &replies, std::size_t limit);
    void dispatchPending();
    void dispatch(int index, const PendingReply &reply);
    std::optional<quint16> freeSequenceNumber(const Socket &socket) const;
    void armTimer();
    void runDueDeadlines();

    std::array<std::unique_ptr<Socket>, 4> _sockets;
    std::vector<Request> _requests;
    std::vector<quint32> _freeRequests;
    std::size_t _requestsInFlight = 0;
    quint64 _nonceBase = 0;
    quint64 _sendCount = 0;
    Statistics _statistics;

    // Replies read off a socket while sending a burst, handed out from the event loop.
    std::vector<PendingReply> _pending;
    std::size_t _pendingNext = 0;
    bool _pendingPosted = false;
    int _dispatching = 0;

    DeadlineQueue _deadlines;
    QBasicTimer _timer;
    std::optional<Clock::time_point> _armedFor;
    bool _runningDeadlines = false;
};

} // namespace platform::icmp
