/*
 * Builds the Wake-on-LAN magic packet from a MAC's parsed octets, or passes the parse error on.
 */
#include "host/shared/WakeOnLanService.h"

namespace host {

std::variant<QByteArray, GenericError> WakeOnLanService::magicPacket(const MacAddress &macAddress)
{
    const auto octets = macAddress.octets();
    if (const auto *error = std::get_if<GenericError>(&octets))
        return *error;
    const auto &mac = std::get<MacAddress::Octets>(octets);

    QByteArray packet;
    packet.reserve(magicPacketSize);
    // fill() with a size resizes the empty array to six 0xFF bytes, and the sixteen copies then
    // make 102.
    packet.fill(char(0xFF), 6);
    for (int repeat = 0; repeat < 16; ++repeat)
        packet.append(reinterpret_cast<const char *>(mac.data()), qsizetype(mac.size()));
    return packet;
}

} // namespace host
