#pragma once

#include "host/shared/GenericError.h"
#include "host/shared/MacAddress.h"

#include <QByteArray>

#include <variant>

namespace host {

// Stateless Wake-on-LAN helpers.
class WakeOnLanService
{
public:
    WakeOnLanService() = delete;

    static constexpr int magicPacketSize = 102;

    // Six 0xFF bytes, then the six octets sixteen times; fails when the MAC text does not parse.
    static std::variant<QByteArray, GenericError> magicPacket(const MacAddress &macAddress);
};

} // namespace host
