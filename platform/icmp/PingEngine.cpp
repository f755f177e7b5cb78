#include "platform/icmp/PingEngine.h"

#include "platform/icmp/EchoPacket.h"

#include <QCoreApplication>
#include <QPointer>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QThread>
#include <QTimerEvent>

#include <netinet/icmp6.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <limits>

namespace platform::icmp {

namespace {

// From <linux/icmp.h>, which clashes with <netinet/ip_icmp.h>: a raw IPv4
// socket drops the ICMP types whose bit is set.
constexpr int icmpFilterOption = 1;
constexpr quint8 icmpEchoReplyType = 0;

constexpr std::size_t sequenceSpace = 65536;
// An echo reply of ours: header and default payload, behind an IPv4 header on raw IPv4 sockets.
constexpr qsizetype echoSize = EchoPacket::headerSize + EchoPacket::defaultPayloadSize;
constexpr std::size_t replyBufferSize = 60 + std::size_t(echoSize); // the largest IPv4 header
// Bounds one wake-up, so a flood on a raw socket cannot starve the event loop.
constexpr int maxDatagramsPerWake = 256;
// While a burst is sent, replies are taken off the socket this often and kept
// for the event loop, so the socket's receive buffer never overflows.
constexpr int drainEverySends = 32;
// The kernel caps this at net.core.rmem_max; asked for, not relied on.
constexpr int receiveBufferBytes = 4 << 20;

int socketIndex(int family, SocketKind kind)
{
    return (family == AF_INET6 ? 2 : 0) + (kind == SocketKind::Raw ? 1 : 0);
}

bool mayFallBackToRaw(int error)
{
    // A datagram ICMP socket is refused when our group is outside
    // net.ipv4.ping_group_range, or when the kernel lacks them.
    return error == EACCES || error == EPERM || error == EPROTONOSUPPORT || error == ESOCKTNOSUPPORT;
}

void onlyLetEchoRepliesIn(int socket, int family)
{
    // Spares us waking for every other ICMP message the host receives; a
    // failure only costs that, replies are checked one by one anyway.
    if (family == AF_INET) {
        const quint32 blocked = ~(quint32(1) << icmpEchoReplyType);
        (void)setsockopt(socket, SOL_RAW, icmpFilterOption, &blocked, sizeof blocked);
    } else {
        icmp6_filter filter;
        ICMP6_FILTER_SETBLOCKALL(&filter);
        ICMP6_FILTER_SETPASS(ICMP6_ECHO_REPLY, &filter);
        (void)setsockopt(socket, IPPROTO_ICMPV6, ICMP6_FILTER, &filter, sizeof filter);
    }
}

// The 16 address bytes of an IPv6 socket address, or the 4 of an IPv4 one
// followed by zeros; scope ids are left out (a reply to a link-local target
// carries the interface index whether or not the target named it).
std::array<quint8, 16> addressBytes(const sockaddr_storage &address)
{
    std::array<quint8, 16> bytes{};
    if (address.ss_family == AF_INET)
        std::memcpy(bytes.data(), &reinterpret_cast<const sockaddr_in &>(address).sin_addr, 4);
    else if (address.ss_family == AF_INET6)
        std::memcpy(bytes.data(), &reinterpret_cast<const sockaddr_in6 &>(address).sin6_addr, 16);
    return bytes;
}

// How long ago the kernel received a datagram, from its receive timestamp.
// The stamp is wall-clock time, so only the age is used; none when the
// datagram carries no stamp or the wall clock has stepped back since.
std::optional<std::chrono::nanoseconds> receivedAgo(msghdr &message)
{
    for (cmsghdr *c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
        if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_TIMESTAMPNS)
            continue;
        timespec stamp{};
        std::memcpy(&stamp, CMSG_DATA(c), sizeof stamp);
        timespec wall{};
        clock_gettime(CLOCK_REALTIME, &wall);
        const auto age =
            std::chrono::seconds(wall.tv_sec - stamp.tv_sec) + std::chrono::nanoseconds(wall.tv_nsec - stamp.tv_nsec);
        if (age >= std::chrono::nanoseconds::zero())
            return age;
    }
    return std::nullopt;
}

} // namespace

struct PingEngine::Socket
{
    int fd = -1;
    int family = AF_INET;
    SocketKind kind = SocketKind::Datagram;
    quint32 generation = 0;
    quint16 identifier = 0;
    std::unique_ptr<QSocketNotifier> notifier;
    int users = 0;
    quint16 nextSequence = 0;
    std::size_t inFlight = 0;
    int sendsSinceRead = 0;
    // Request slot + 1 per sequence number; 0 for none.
    std::vector<quint32> bySequence;
};

struct PingEngine::Request
{
    EchoReceiver *receiver = nullptr;
    Clock::time_point sentAt;
    quint64 nonce = 0;
    std::array<quint8, 16> target{};
    quint32 generation = 1;
    quint32 socketGeneration = 0;
    quint16 sequence = 0;
    quint16 tag = 0;
    qint8 socket = -1;
    bool inUse = false;
    bool answered = false;
};

struct PingEngine::PendingReply
{
    int socket = -1;
    quint32 socketGeneration = 0;
    Clock::time_point readAt;
    std::optional<std::chrono::nanoseconds> age;
    std::array<quint8, 16> source{};
    quint16 size = 0;
    std::array<char, replyBufferSize> data{};
};

PingEngine::PingEngine(QObject *parent)
    : QObject(parent)
    , _nonceBase(QRandomGenerator::global()->generate64())
{
}

PingEngine::~PingEngine()
{
    for (int index = 0; index < int(_sockets.size()); ++index)
        closeSocket(index);
}

PingEngine &PingEngine::shared()
{
    static QPointer<PingEngine> instance;
    if (!instance) {
        Q_ASSERT(QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread());
        instance = new PingEngine(QCoreApplication::instance());
    }
    return *instance;
}

// --- sockets

PingEngine::SocketRef PingEngine::acquire(int family, SocketKind kind, SimplePingError *error)
{
    if (family != AF_INET && family != AF_INET6) {
        *error = SimplePingError::fromErrno(EAFNOSUPPORT);
        return {};
    }
    int index = -1;
    switch (kind) {
    case SocketKind::Automatic: {
        const int datagram = socketIndex(family, SocketKind::Datagram);
        const int raw = socketIndex(family, SocketKind::Raw);
        if (_sockets[datagram] || openSocket(datagram, error))
            index = datagram;
        else if (mayFallBackToRaw(error->code) && (_sockets[raw] || openSocket(raw, error)))
            index = raw;
        break;
    }
    case SocketKind::Datagram:
    case SocketKind::Raw: {
        const int wanted = socketIndex(family, kind);
        if (_sockets[wanted] || openSocket(wanted, error))
            index = wanted;
        break;
    }
    }
    if (index < 0)
        return {};
    Socket &socket = *_sockets[index];
    ++socket.users;
    return SocketRef{index};
}

void PingEngine::release(SocketRef ref)
{
    if (!ref || !_sockets[ref.index])
        return;
    // Closed as soon as nobody uses it: an idle process holds no ICMP socket.
    if (--_sockets[ref.index]->users == 0)
        closeSocket(ref.index);
}

SocketKind PingEngine::kindOf(SocketRef ref) const
{
    return _sockets[ref.index]->kind;
}

quint16 PingEngine::identifierOf(SocketRef ref) const
{
    return _sockets[ref.index]->identifier;
}

int PingEngine::openSocketCount() const
{
    return int(std::count_if(_sockets.begin(), _sockets.end(), [](const auto &socket) { return bool(socket); }));
}

bool PingEngine::openSocket(int index, SimplePingError *error)
{
    const int family = index >= 2 ? AF_INET6 : AF_INET;
    const SocketKind kind = index % 2 ? SocketKind::Raw : SocketKind::Datagram;
    const int type = kind == SocketKind::Datagram ? int(SOCK_DGRAM) : int(SOCK_RAW);
    const int protocol = family == AF_INET ? int(IPPROTO_ICMP) : int(IPPROTO_ICMPV6);
    const int fd = ::socket(family, type | SOCK_NONBLOCK | SOCK_CLOEXEC, protocol);
    if (fd < 0) {
        *error = SimplePingError::fromErrno(errno);
        return false;
    }

    auto socket = std::make_unique<Socket>();
    socket->fd = fd;
    socket->family = family;
    socket->kind = kind;
    static quint32 generations = 0;
    socket->generation = ++generations;
    if (kind == SocketKind::Datagram) {
        // The kernel writes the socket's port into every request as its
        // identifier; binding to port 0 makes it pick one we can read back.
        sockaddr_storage local{};
        local.ss_family = sa_family_t(family);
        socklen_t length = family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
        if (::bind(fd, reinterpret_cast<sockaddr *>(&local), length) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr *>(&local), &length) != 0) {
            *error = SimplePingError::fromErrno(errno);
            ::close(fd);
            return false;
        }
        const in_port_t port = family == AF_INET ? reinterpret_cast<const sockaddr_in *>(&local)->sin_port
                                                 : reinterpret_cast<const sockaddr_in6 *>(&local)->sin6_port;
        socket->identifier = ntohs(port);
    } else {
        socket->identifier = quint16(QRandomGenerator::global()->bounded(65536));
        onlyLetEchoRepliesIn(fd, family);
    }
    // The kernel's receive time keeps the event loop's delay out of a round
    // trip; without it the time of reading stands in.
    const int on = 1;
    (void)setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
    // Thousands of replies may come in at once.
    (void)setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBufferBytes, sizeof receiveBufferBytes);
    socket->bySequence.assign(sequenceSpace, 0);
    socket->nextSequence = quint16(QRandomGenerator::global()->bounded(65536));
    socket->notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(socket->notifier.get(), &QSocketNotifier::activated, this, [this, index] { readSocket(index); });
    _sockets[index] = std::move(socket);
    return true;
}

void PingEngine::closeSocket(int index)
{
    std::unique_ptr<Socket> socket = std::move(_sockets[index]);
    if (!socket)
        return;
    // Requests still in the table (their senders have let go without retiring
    // them) can no longer be answered. Usually there are none: the scan of
    // every sequence number is then skipped.
    if (socket->inFlight > 0) {
        for (const quint32 entry : socket->bySequence) {
            if (entry != 0)
                _requests[entry - 1].socketGeneration = 0;
        }
    }
    // The last user may let go from inside a reply, while the notifier's own
    // signal is being delivered: it goes once that is over.
    if (_dispatching > 0) {
        socket->notifier->setEnabled(false);
        socket->notifier.release()->deleteLater();
    } else {
        socket->notifier.reset();
    }
    ::close(socket->fd);
}

// --- requests

std::optional<quint16> PingEngine::freeSequenceNumber(const Socket &socket) const
{
    if (socket.inFlight >= sequenceSpace)
        return std::nullopt;
    quint16 sequence = socket.nextSequence;
    while (socket.bySequence[sequence] != 0)
        ++sequence;
    return sequence;
}

PingEngine::RequestHandle PingEngine::send(SocketRef ref, const ResolvedAddress &target, EchoReceiver *receiver,
                                           quint16 tag, QByteArray *packet, SimplePingError *error)
{
    if (!ref || !_sockets[ref.index]) {
        *error = SimplePingError::fromErrno(EBADF);
        return {};
    }
    Socket &socket = *_sockets[ref.index];
    const std::optional<quint16> sequence = freeSequenceNumber(socket);
    if (!sequence) {
        *error = SimplePingError::fromErrno(ENOBUFS);
        ++_statistics.sendFailures;
        return {};
    }
    const quint64 nonce = _nonceBase + ++_sendCount;
    *packet =
        EchoPacket::request(socket.family == AF_INET6, socket.identifier, *sequence, EchoPacket::defaultPayload(nonce));

    // Taken before sending: on loopback the reply is often queued before
    // sendto() has even returned.
    const Clock::time_point sentAt = Clock::now();
    ssize_t sent;
    do {
        sent = ::sendto(socket.fd, packet->constData(), std::size_t(packet->size()), 0,
                        reinterpret_cast<const sockaddr *>(&target.address), target.length);
    } while (sent < 0 && errno == EINTR);
    if (sent != packet->size()) {
        *error = SimplePingError::fromErrno(sent < 0 ? errno : EMSGSIZE);
        ++_statistics.sendFailures;
        return {};
    }
    ++_statistics.sent;

    quint32 slot;
    if (!_freeRequests.empty()) {
        slot = _freeRequests.back();
        _freeRequests.pop_back();
    } else {
        slot = quint32(_requests.size());
        _requests.emplace_back();
    }
    Request &request = _requests[slot];
    request.receiver = receiver;
    request.sentAt = sentAt;
    request.nonce = nonce;
    request.target = addressBytes(target.address);
    request.socketGeneration = socket.generation;
    request.sequence = *sequence;
    request.tag = tag;
    request.socket = qint8(ref.index);
    request.inUse = true;
    request.answered = false;
    socket.bySequence[*sequence] = slot + 1;
    socket.nextSequence = quint16(*sequence + 1);
    ++socket.inFlight;
    ++_requestsInFlight;
    const RequestHandle handle{slot, request.generation};

    if (++socket.sendsSinceRead >= drainEverySends)
        drainWithoutDispatch(ref.index);
    return handle;
}

void PingEngine::retire(RequestHandle handle)
{
    if (!handle || handle.slot >= _requests.size())
        return;
    Request &request = _requests[handle.slot];
    if (!request.inUse || request.generation != handle.generation)
        return;
    if (request.socket >= 0 && _sockets[request.socket] &&
        _sockets[request.socket]->generation == request.socketGeneration) {
        Socket &socket = *_sockets[request.socket];
        socket.bySequence[request.sequence] = 0;
        --socket.inFlight;
    }
    request.inUse = false;
    request.receiver = nullptr;
    request.generation = request.generation == 0xffffffffu ? 1 : request.generation + 1;
    _freeRequests.push_back(handle.slot);
    --_requestsInFlight;
}

std::size_t PingEngine::requestsInFlight() const
{
    return _requestsInFlight;
}

// --- replies

std::size_t PingEngine::receiveInto(int index, std::vector<PendingReply> &replies, std::size_t limit)
{
    Socket &socket = *_sockets[index];
    socket.sendsSinceRead = 0;
    std::size_t count = 0;
    while (count < limit) {
        PendingReply reply;
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
        sockaddr_storage from{};
        iovec data{reply.data.data(), reply.data.size()};
        msghdr message{};
        message.msg_name = &from;
        message.msg_namelen = sizeof from;
        message.msg_iov = &data;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t received = ::recvmsg(socket.fd, &message, 0);
        if (received < 0) {
            if (errno == EINTR)
                continue;
            // Drained, or an ICMP error queued on a datagram socket (reading
            // clears it): nothing to hand on either way.
            break;
        }
        ++count;
        // Longer than any reply of ours: not ours.
        if ((message.msg_flags & MSG_TRUNC) || std::size_t(received) > reply.data.size()) {
            ++_statistics.dropped;
            continue;
        }
        reply.socket = index;
        reply.socketGeneration = socket.generation;
        reply.readAt = Clock::now();
        reply.age = receivedAgo(message);
        reply.source = addressBytes(from);
        reply.size = quint16(received);
        replies.push_back(reply);
    }
    return count;
}

void PingEngine::drainWithoutDispatch(int index)
{
    // Bounded: a flood must not grow this without end; the rest waits in the socket.
    constexpr std::size_t maxPending = 16384;
    const std::size_t room = maxPending > _pending.size() ? maxPending - _pending.size() : 0;
    if (room == 0 || receiveInto(index, _pending, room) == 0 || _pendingPosted)
        return;
    _pendingPosted = true;
    QMetaObject::invokeMethod(this, &PingEngine::dispatchPending, Qt::QueuedConnection);
}

void PingEngine::dispatchPending()
{
    ++_dispatching;
    const auto done = qScopeGuard([this] { --_dispatching; });
    _pendingPosted = false;
    // Receivers may send (and so add to the list) from inside dispatch().
    while (_pendingNext < _pending.size()) {
        const PendingReply reply = _pending[_pendingNext++];
        dispatch(reply.socket, reply);
    }
    _pending.clear();
    _pendingNext = 0;
}

void PingEngine::readSocket(int index)
{
    ++_dispatching;
    const auto done = qScopeGuard([this] { --_dispatching; });
    // Replies taken off earlier go first, in the order they came.
    if (!_pending.empty())
        dispatchPending();
    std::vector<PendingReply> batch;
    for (int round = 0; round < maxDatagramsPerWake && _sockets[index]; round += 16) {
        batch.clear();
        if (receiveInto(index, batch, 16) == 0)
            return;
        for (const PendingReply &reply : batch)
            dispatch(index, reply);
    }
}

void PingEngine::dispatch(int index, const PendingReply &reply)
{
    Socket *socket = _sockets[index].get();
    if (!socket || socket->generation != reply.socketGeneration) {
        ++_statistics.dropped;
        return;
    }
    const QByteArrayView datagram(reply.data.data(), reply.size);
    std::optional<QByteArrayView> icmp = datagram;
    const bool rawIpv4 = socket->kind == SocketKind::Raw && socket->family == AF_INET;
    if (rawIpv4)
        icmp = EchoPacket::icmpOfIpv4Datagram(datagram);
    const std::optional<quint16> sequence =
        icmp ? EchoPacket::replySequenceNumber(*icmp, socket->family == AF_INET6, socket->identifier, rawIpv4)
             : std::nullopt;
    const quint32 entry = sequence ? socket->bySequence[*sequence] : 0;
    if (entry == 0) {
        ++_statistics.dropped;
        return;
    }
    Request &request = _requests[entry - 1];
    if (request.target != reply.source || !EchoPacket::carriesPayload(*icmp, request.nonce)) {
        // A late reply to an earlier request that had this number, or not ours.
        ++_statistics.dropped;
        return;
    }
    EchoReceiver *receiver = request.receiver;
    const quint16 tag = request.tag;
    if (request.answered) {
        ++_statistics.duplicates;
        receiver->echoDuplicateReceived(tag, *icmp);
        return;
    }
    request.answered = true;
    ++_statistics.replies;
    // The kernel's receipt when its stamp is credible (after the send: the
    // wall clock may have stepped forward), else the read.
    Clock::time_point receivedAt = reply.readAt;
    if (reply.age && reply.readAt - *reply.age >= request.sentAt)
        receivedAt = reply.readAt - std::chrono::duration_cast<Clock::duration>(*reply.age);
    receiver->echoReplyReceived(tag, *icmp, receivedAt - request.sentAt);
}

// --- deadlines

DeadlineQueue::Handle PingEngine::schedule(Clock::time_point at, DeadlineQueue::Callback callback)
{
    const DeadlineQueue::Handle handle = _deadlines.schedule(at, std::move(callback));
    if (!_runningDeadlines)
        armTimer();
    return handle;
}

void PingEngine::cancel(DeadlineQueue::Handle &deadline)
{
    // The timer stays as it is: firing for nothing costs less than re-arming
    // it for every ping that ends early.
    _deadlines.cancel(deadline);
    deadline = {};
}

void PingEngine::armTimer()
{
    if (_deadlines.empty()) {
        _timer.stop();
        _armedFor.reset();
        return;
    }
    const Clock::time_point earliest = _deadlines.earliest();
    if (_timer.isActive() && _armedFor && *_armedFor <= earliest)
        return;
    // Rounded up: a deadline never runs early.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(earliest - Clock::now());
    const qint64 milliseconds = std::clamp<qint64>(wait.count(), 0, std::numeric_limits<int>::max());
    _timer.start(int(milliseconds), Qt::PreciseTimer, this);
    _armedFor = earliest;
}

void PingEngine::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != _timer.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    _timer.stop();
    _armedFor.reset();
    runDueDeadlines();
}

void PingEngine::runDueDeadlines()
{
    _runningDeadlines = true;
    const Clock::time_point now = Clock::now();
    while (DeadlineQueue::Callback callback = _deadlines.takeDue(now))
        callback();
    _runningDeadlines = false;
    armTimer();
}

} // namespace platform::icmp
