#include "host/shared/UdpSocket.h"

#include "platform/posix/UdpDatagram.h"

#include <QByteArrayView>

#include <arpa/inet.h>

#include <cstring>

namespace host {

namespace {

// The C library's text for the errno value `error`; empty when it is not UTF-8.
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
    const in_addr_t destination = ::inet_addr(address.toUtf8().constData());
    const auto failure = platform::posix::sendIpv4Datagram(destination, port, bytes);
    if (!failure)
        return std::nullopt;
    using Step = platform::posix::DatagramFailure::Step;
    switch (failure->step) {
    case Step::Socket:
        return UdpError{UdpError::Kind::SocketSetupFailed, errorText(failure->error)};
    case Step::Broadcast:
        return UdpError{UdpError::Kind::SetSocketOptionsFailed, errorText(failure->error)};
    case Step::Send:
        return UdpError{UdpError::Kind::SendMagicPacketFailed, errorText(failure->error)};
    }
    return UdpError{UdpError::Kind::SendMagicPacketFailed, errorText(failure->error)};
}

} // namespace host
