#pragma once

#include <QHostAddress>
#include <QString>

#include <optional>

namespace app {

// The subnet a scan asks: where it starts, its mask, and the phone's own
// address to skip.
struct NetworkScanConfiguration
{
    QHostAddress network;
    QHostAddress mask;
    std::optional<QHostAddress> local;

    // From the Wi-Fi information: the base is the gateway when it is a private
    // IPv4 address, else the phone's own private address; the network is the
    // base masked with the subnet mask. None without a base or a mask, and
    // none when the subnet would reach beyond the private block of its base.
    static std::optional<NetworkScanConfiguration> fromWifi(const std::optional<QString> &wifiIp,
                                                            const std::optional<QString> &gatewayIp,
                                                            const std::optional<QString> &subnetMask);

    // Whether the addresses first..last (host byte order) all lie in one of the
    // private blocks 10/8, 172.16/12 and 192.168/16.
    static bool withinOnePrivateBlock(quint32 first, quint32 last);
};

} // namespace app
