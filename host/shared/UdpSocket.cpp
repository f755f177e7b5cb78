#include "host/shared/UdpSocket.h"

#include "platform/posix/UniqueFd.h"

#include <QByteArrayView>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>

namespace host {

namespace {

// The C library's text for `error`, taken at once: a later call (close()
// included) may overwrite errno.
QString errorText(int error)
{
    char buffer[256];
    // GNU strerror_r: thread-safe, returns the text (maybe static, maybe in buffer).
    const char *text = ::strerror_r(error, buffer, sizeof buffer);
    const QByteArrayView view(text);
    return view.isValidUtf8() ? QString::fromUtf8(view) : QString();
}

} // namespace

std::optional<UdpError> UdpSocket::send(const QString &address, std::uint16_t port, const QByteArray &bytes)
{
    // Unchecked on purpose: INADDR_NONE is 255.255.255.255, so anything that does not
    // convert goes out as a limited broadcast, which is what callers rely on.
    const in_addr_t destinationAddress = ::inet_addr(address.toUtf8().constData());

    // CLOEXEC so that a process started meanwhile on another thread inherits nothing.
    const platform::posix::UniqueFd socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP));
    if (socket.get() < 0)
        return UdpError{UdpError::Kind::SocketSetupFailed, errorText(errno)};

    const int broadcast = 1;
    if (::setsockopt(socket.get(), SOL_SOCKET, SO_BROADCAST, &broadcast, sizeof broadcast) != 0)
        return UdpError{UdpError::Kind::SetSocketOptionsFailed, errorText(errno)};

    sockaddr_in destination{};
    destination.sin_family = AF_INET;
    destination.sin_port = htons(port);
    destination.sin_addr.s_addr = destinationAddress;

    const ssize_t sent = ::sendto(socket.get(), bytes.constData(), std::size_t(bytes.size()), 0,
                                  reinterpret_cast<const sockaddr *>(&destination), sizeof destination);
    if (sent != ssize_t(bytes.size())) {
        // A short send leaves errno untouched; say so rather than report a stale error.
        const int error = sent < 0 ? errno : EMSGSIZE;
        return UdpError{UdpError::Kind::SendMagicPacketFailed, errorText(error)};
    }
    return std::nullopt;
}

} // namespace host
