#pragma once

#include "host/shared/UdpError.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace host {

// Sends single UDP datagrams; keeps no socket between calls and is safe to call
// from several threads at once.
class UdpSocket
{
public:
    UdpSocket() = delete;

    // Sends `bytes` as one datagram to `address`:`port` with broadcasting permitted.
    // `address` is read as classic dotted IPv4 text (inet_addr: "10.1" is 10.0.0.1,
    // octal and hex parts allowed); text that does not convert - a host name, an IPv6
    // literal, an empty text - sends to the limited broadcast 255.255.255.255.
    // Returns no value on success.
    [[nodiscard]] static std::optional<UdpError> send(const QString &address, std::uint16_t port,
                                                      const QByteArray &bytes);
};

} // namespace host
