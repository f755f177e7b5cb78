#pragma once

#include <QString>

namespace host {

// Why UdpSocket::send failed; `reason` is the C library's text for the error
// number the failing call left (empty when that text is not valid UTF-8).
struct UdpError
{
    enum class Kind {
        SocketSetupFailed,      // the UDP socket could not be created
        SetSocketOptionsFailed, // broadcasting could not be permitted
        SendMagicPacketFailed,  // the datagram did not leave whole (any payload, not only magic packets)
    };

    Kind kind;
    QString reason;

    bool operator==(const UdpError &) const = default;
};

} // namespace host
