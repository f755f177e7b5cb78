#include "platform/icmp/SimplePing.h"

#include <QPointer>
#include <QRandomGenerator>
#include <QSocketNotifier>

#include <netinet/icmp6.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace platform::icmp {

namespace {

// From <linux/icmp.h>, which clashes with <netinet/ip_icmp.h>: a raw IPv4
// socket drops the ICMP types whose bit is set.
constexpr int icmpFilterOption = 1;
constexpr quint8 icmpEchoReplyType = 0;

// Enough for any echo reply of ours; anything longer is not ours anyway.
constexpr std::size_t receiveBufferSize = 2048;
// Bounds one wake-up so a flood on a raw socket cannot starve the event loop.
constexpr int maxDatagramsPerWake = 32;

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

SimplePing::SimplePing(QString hostName, QObject *parent)
    : QObject(parent)
    , _hostName(std::move(hostName))
{
    _requests.identifier = quint16(QRandomGenerator::global()->bounded(65536));
    _requests.payload = EchoPacket::defaultPayload(QRandomGenerator::global()->generate64());
}

SimplePing::~SimplePing()
{
    stop();
}

std::optional<QHostAddress> SimplePing::hostAddress() const
{
    if (_state != State::Started)
        return std::nullopt;
    return _requests.target;
}

void SimplePing::start()
{
    if (_state != State::Stopped)
        return;
    _state = State::Resolving;
    // The lookup never calls back once dropped, and stop() drops it.
    _lookup = HostLookup::start(_hostName, [this](const ResolvedAddress *address, const SimplePingError *error) {
        _lookup.reset();
        if (error)
            fail(*error);
        else
            didResolve(*address);
    });
}

void SimplePing::stop()
{
    _lookup.reset();
    _notifier.reset();
    if (_socket >= 0) {
        ::close(_socket);
        _socket = -1;
    }
    _openSocketKind.reset();
    _state = State::Stopped;
}

void SimplePing::fail(const SimplePingError &error)
{
    stop();
    if (_delegate)
        _delegate->simplePingDidFail(*this, error);
}

void SimplePing::didResolve(const ResolvedAddress &address)
{
    SimplePingError error;
    bool opened = false;
    switch (_socketKind) {
    case SocketKind::Automatic:
        opened = openSocket(address.family(), SocketKind::Datagram, &error) ||
                 (mayFallBackToRaw(error.code) && openSocket(address.family(), SocketKind::Raw, &error));
        break;
    case SocketKind::Datagram:
    case SocketKind::Raw:
        opened = openSocket(address.family(), _socketKind, &error);
        break;
    }
    if (!opened) {
        fail(error);
        return;
    }

    _target = address;
    _requests.ipv6 = address.family() == AF_INET6;
    _requests.target = QHostAddress(reinterpret_cast<const sockaddr *>(&address.address));
    _state = State::Started;
    _notifier = std::make_unique<QSocketNotifier>(_socket, QSocketNotifier::Read);
    connect(_notifier.get(), &QSocketNotifier::activated, this, [this] { readReplies(); });
    if (_delegate)
        _delegate->simplePingDidStart(*this, _requests.target);
}

bool SimplePing::openSocket(int family, SocketKind kind, SimplePingError *error)
{
    const int type = kind == SocketKind::Datagram ? int(SOCK_DGRAM) : int(SOCK_RAW);
    const int protocol = family == AF_INET ? int(IPPROTO_ICMP) : int(IPPROTO_ICMPV6);
    const int socket = ::socket(family, type | SOCK_NONBLOCK | SOCK_CLOEXEC, protocol);
    if (socket < 0) {
        *error = SimplePingError::fromErrno(errno);
        return false;
    }

    if (kind == SocketKind::Datagram) {
        // The kernel writes the socket's port into every request as its
        // identifier; binding to port 0 makes it pick one we can read back.
        sockaddr_storage local{};
        local.ss_family = sa_family_t(family);
        socklen_t length = family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
        if (::bind(socket, reinterpret_cast<sockaddr *>(&local), length) != 0 ||
            ::getsockname(socket, reinterpret_cast<sockaddr *>(&local), &length) != 0) {
            *error = SimplePingError::fromErrno(errno);
            ::close(socket);
            return false;
        }
        const in_port_t port = family == AF_INET ? reinterpret_cast<const sockaddr_in *>(&local)->sin_port
                                                 : reinterpret_cast<const sockaddr_in6 *>(&local)->sin6_port;
        _requests.identifier = ntohs(port);
    } else {
        onlyLetEchoRepliesIn(socket, family);
    }
    // The kernel's receive time keeps the event loop's delay out of a round
    // trip; without it the time of reading stands in.
    const int on = 1;
    (void)setsockopt(socket, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
    _socket = socket;
    _openSocketKind = kind;
    return true;
}

void SimplePing::sendPing()
{
    if (_state != State::Started)
        return;
    const quint16 sequenceNumber = _requests.nextSequenceNumber;
    const QByteArray packet =
        EchoPacket::request(_requests.ipv6, _requests.identifier, sequenceNumber, _requests.payload);
    _requests.recordSent();

    // Taken before sending: on loopback the reply is often queued before
    // sendto() has even returned.
    const auto sentAt = std::chrono::steady_clock::now();
    ssize_t sent;
    do {
        sent = ::sendto(_socket, packet.constData(), std::size_t(packet.size()), 0,
                        reinterpret_cast<const sockaddr *>(&_target.address), _target.length);
    } while (sent < 0 && errno == EINTR);
    const int sendError = errno;
    if (sent == packet.size()) {
        const std::size_t slot = sequenceNumber % timedRequests;
        if (slot >= _sentRequests.size())
            _sentRequests.resize(slot + 1);
        _sentRequests[slot] = SentRequest{sequenceNumber, sentAt};
    }

    if (!_delegate)
        return;
    if (sent == packet.size())
        _delegate->simplePingDidSendPacket(*this, packet, sequenceNumber);
    else
        _delegate->simplePingDidFailToSendPacket(*this, packet, sequenceNumber,
                                                 SimplePingError::fromErrno(sent < 0 ? sendError : EMSGSIZE));
}

std::optional<std::chrono::steady_clock::time_point> SimplePing::sentTime(quint16 sequenceNumber) const
{
    const std::size_t slot = sequenceNumber % timedRequests;
    if (slot >= _sentRequests.size())
        return std::nullopt;
    const SentRequest &request = _sentRequests[slot];
    if (request.sequenceNumber != sequenceNumber)
        return std::nullopt;
    return request.at;
}

void SimplePing::readReplies()
{
    // A delegate may stop or delete this client from inside a call.
    const QPointer<SimplePing> alive(this);
    for (int i = 0; i < maxDatagramsPerWake && alive && _socket >= 0; ++i) {
        char buffer[receiveBufferSize];
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
        sockaddr_storage from{};
        iovec data{buffer, sizeof buffer};
        msghdr message{};
        message.msg_name = &from;
        message.msg_namelen = sizeof from;
        message.msg_iov = &data;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t received = ::recvmsg(_socket, &message, 0);
        if (received < 0) {
            if (errno == EINTR)
                continue;
            // Drained, or an ICMP error queued on a datagram socket (reading
            // clears it): nothing to hand on either way.
            return;
        }
        const auto readAt = std::chrono::steady_clock::now();
        const std::optional<std::chrono::nanoseconds> age = receivedAgo(message);
        const QByteArray datagram(buffer, qsizetype(received));
        const bool raw = _openSocketKind == SocketKind::Raw;
        std::optional<QByteArrayView> icmp = datagram;
        if (raw && !_requests.ipv6)
            icmp = EchoPacket::icmpOfIpv4Datagram(datagram);
        const QHostAddress source(reinterpret_cast<const sockaddr *>(&from));
        const std::optional<quint16> sequenceNumber =
            icmp ? _requests.matchReply(*icmp, source, raw && !_requests.ipv6) : std::nullopt;
        const auto sentAt = sequenceNumber ? sentTime(*sequenceNumber) : std::nullopt;

        if (!_delegate)
            continue;
        if (sentAt) {
            // The kernel's receipt when its stamp is credible (after the
            // send: the wall clock may have stepped forward), else the read.
            auto receivedAt = readAt;
            if (age && readAt - *age >= *sentAt)
                receivedAt = readAt - *age;
            const std::chrono::nanoseconds roundTrip = receivedAt - *sentAt;
            _delegate->simplePingDidReceivePingResponsePacket(*this, icmp->toByteArray(), *sequenceNumber, roundTrip);
        } else {
            _delegate->simplePingDidReceiveUnexpectedPacket(*this, datagram);
        }
    }
}

} // namespace platform::icmp
