#pragma once

#include "platform/posix/UniqueFd.h"

#include <QByteArray>

#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdint>
#include <optional>

namespace platform::posix {

// Where sending a datagram stopped, and the errno value it left.
struct DatagramFailure
{
    enum class Step {
        Socket,    // the UDP socket could not be created
        Broadcast, // broadcasting could not be permitted
        Send,      // the datagram did not leave whole
    };
    Step step;
    int error;
};

// The one UDP sender: `bytes` as one datagram to the IPv4 `address` (network
// byte order) and `port`, from a socket of its own with broadcasting permitted
// (directed and limited broadcast wake addresses are the usual case), closed
// before it returns. The socket is not bound: the system gives it the wildcard
// address and a port of its choosing at the send. Safe on any thread.
inline std::optional<DatagramFailure> sendIpv4Datagram(in_addr_t address, std::uint16_t port, const QByteArray &bytes)
{
    // CLOEXEC so that a process started meanwhile on another thread inherits nothing.
    const UniqueFd socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP));
    if (socket.get() < 0)
        return DatagramFailure{DatagramFailure::Step::Socket, errno};
    const int broadcast = 1;
    if (::setsockopt(socket.get(), SOL_SOCKET, SO_BROADCAST, &broadcast, sizeof broadcast) != 0)
        return DatagramFailure{DatagramFailure::Step::Broadcast, errno};

    sockaddr_in destination{};
    destination.sin_family = AF_INET;
    destination.sin_port = htons(port);
    destination.sin_addr.s_addr = address;
    const ssize_t sent = ::sendto(socket.get(), bytes.constData(), std::size_t(bytes.size()), 0,
                                  reinterpret_cast<const sockaddr *>(&destination), sizeof destination);
    if (sent != ssize_t(bytes.size()))
        // A short send leaves errno untouched; say so rather than report a stale error.
        return DatagramFailure{DatagramFailure::Step::Send, sent < 0 ? errno : EMSGSIZE};
    return std::nullopt;
}

} // namespace platform::posix
