/*
 * Wraps a non-blocking IPv4 datagram socket: bind() opens it and reads back the port the kernel
 * chose, and collect() appends arriving datagrams to a list that is kept across calls and never
 * cleared.
 */
#include "support/UdpCapture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

UdpCapture::UdpCapture() = default;

UdpCapture::~UdpCapture()
{
    if (_fd >= 0)
        ::close(_fd);
}

bool UdpCapture::bind(const QHostAddress &address, quint16 port)
{
    bool ok = false;
    const quint32 ipv4 = address.toIPv4Address(&ok);
    // Only IPv4 addresses can be bound; any other address fails before a socket is made.
    if (!ok)
        return false;
    _fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (_fd < 0)
        return false;
    const int on = 1;
    ::setsockopt(_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    ::setsockopt(_fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    sockaddr_in sin{};
    sin.sin_family = AF_INET;
    sin.sin_port = htons(port);
    sin.sin_addr.s_addr = htonl(ipv4);
    if (::bind(_fd, reinterpret_cast<sockaddr *>(&sin), sizeof sin) != 0)
        return false;
    socklen_t len = sizeof sin;
    ::getsockname(_fd, reinterpret_cast<sockaddr *>(&sin), &len);
    _port = ntohs(sin.sin_port);
    return true;
}

const QList<CapturedDatagram> &UdpCapture::collect(int waitMs)
{
    if (_fd < 0)
        return _datagrams;
    pollfd pfd{_fd, POLLIN, 0};
    int timeout = waitMs;
    // The first poll waits waitMs and each later one 50 ms, so the loop ends once a poll times out
    // or fails.
    while (::poll(&pfd, 1, timeout) > 0) {
        // 65536 bytes holds any UDP datagram, so none is truncated.
        char buffer[65536];
        sockaddr_in from{};
        socklen_t len = sizeof from;
        const ssize_t n = ::recvfrom(_fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr *>(&from), &len);
        if (n < 0)
            break;
        _datagrams.append(
            {QByteArray(buffer, int(n)), QHostAddress(ntohl(from.sin_addr.s_addr)), ntohs(from.sin_port)});
        timeout = 50; // drain what follows closely, then return
    }
    return _datagrams;
}

} // namespace testsupport
