/*
 * Counts connection attempts to one IPv4 address and port from a raw TCP socket, which is opened
 * only as root in a private network namespace. A notifier drains the socket as the event loop
 * runs, and count() drains once more so segments queued since then are counted.
 */
#include "support/TcpSynCounter.h"

#include "support/Environment.h"

#include <QSocketNotifier>
#include <QtEndian>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

namespace {

constexpr quint8 tcpProtocol = 6;
constexpr quint8 synFlag = 0x02;
constexpr quint8 ackFlag = 0x10;

} // namespace

TcpSynCounter::TcpSynCounter(const QHostAddress &address, quint16 port)
    : _address(address.toIPv4Address())
    , _port(port)
{
    if (!inPrivateNetworkNamespace() || !isRoot())
        return;
    // A raw TCP socket gets a copy of every TCP segment delivered to this host.
    _socket = ::socket(AF_INET, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (_socket < 0)
        return;
    // Forces a 4 MiB receive buffer so a burst of segments is less likely to be dropped before
    // drain runs; a failure here is ignored.
    const int size = 4 << 20;
    (void)setsockopt(_socket, SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size);
    _notifier = std::make_unique<QSocketNotifier>(_socket, QSocketNotifier::Read);
    connect(_notifier.get(), &QSocketNotifier::activated, this, &TcpSynCounter::drain);
}

TcpSynCounter::~TcpSynCounter()
{
    _notifier.reset();
    if (_socket >= 0)
        ::close(_socket);
}

int TcpSynCounter::count()
{
    drain();
    return _count;
}

void TcpSynCounter::drain()
{
    if (_socket < 0)
        return;
    unsigned char packet[256];
    for (;;) {
        const ssize_t size = ::recv(_socket, packet, sizeof packet, 0);
        if (size < 0)
            return;
        // The IPv4 header length is its low nibble in 32-bit words (5 gives 20 bytes); the segment
        // must reach the TCP flags at byte 13.
        const qsizetype header = qsizetype(packet[0] & 0x0f) * 4;
        if (size < header + 14 || packet[9] != tcpProtocol)
            continue;
        const unsigned char *tcp = packet + header;
        const bool attempt = (tcp[13] & synFlag) && !(tcp[13] & ackFlag);
        if (attempt && qFromBigEndian<quint32>(packet + 16) == _address && qFromBigEndian<quint16>(tcp + 2) == _port)
            ++_count;
    }
}

} // namespace testsupport
