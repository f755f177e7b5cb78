/*
 * Derives the subnet to scan from Wi-Fi text. Addresses are parsed as dotted IPv4, and the gateway
 * or local address counts only inside a private block. The masked range is then checked against
 * the same blocks before the configuration is built.
 */
#include "types/network-scan-configuration.h"

#include "helpers/ip-address.helper.h"

namespace app {

namespace {

struct Block
{
    quint32 first;
    quint32 last;
};

constexpr Block privateBlocks[] = {
    {0x0A000000u, 0x0AFFFFFFu}, // 10.0.0.0/8
    {0xAC100000u, 0xAC1FFFFFu}, // 172.16.0.0/12
    {0xC0A80000u, 0xC0A8FFFFu}, // 192.168.0.0/16
};

std::optional<QHostAddress> parseIpv4(const std::optional<QString> &text)
{
    // Text without a dot is refused before parsing, so only dotted forms reach parseIpv4.
    if (!text || text->isEmpty() || !text->contains(u'.'))
        return std::nullopt;
    return IpAddressHelper::parseIpv4(*text);
}

std::optional<QHostAddress> parsePrivateIpv4(const std::optional<QString> &text)
{
    auto address = parseIpv4(text);
    // A single address is checked as a range of one.
    if (!address ||
        !NetworkScanConfiguration::withinOnePrivateBlock(address->toIPv4Address(), address->toIPv4Address()))
        return std::nullopt;
    return address;
}

} // namespace

bool NetworkScanConfiguration::withinOnePrivateBlock(quint32 first, quint32 last)
{
    for (const Block &block : privateBlocks) {
        // Requiring first <= last keeps a reversed range from passing.
        if (first >= block.first && last <= block.last && first <= last)
            return true;
    }
    return false;
}

std::optional<NetworkScanConfiguration> NetworkScanConfiguration::fromWifi(const std::optional<QString> &wifiIp,
                                                                           const std::optional<QString> &gatewayIp,
                                                                           const std::optional<QString> &subnetMask)
{
    const auto local = parsePrivateIpv4(wifiIp);
    const auto gateway = parsePrivateIpv4(gatewayIp);
    const auto mask = parseIpv4(subnetMask);
    const auto base = gateway ? gateway : local;
    if (!base || !mask)
        return std::nullopt;
    const quint32 maskBits = mask->toIPv4Address();
    const quint32 network = base->toIPv4Address() & maskBits;
    // A short or odd mask must not carry the scan out of the private block.
    if (!withinOnePrivateBlock(network, network | ~maskBits))
        return std::nullopt;
    return NetworkScanConfiguration{QHostAddress(network), *mask, local};
}

} // namespace app
