#pragma once

#include "services/network-scan.stream.h"

#include <QHostAddress>

#include <memory>
#include <optional>

namespace platform::plugins {
class WifiInfo;
}

namespace app {

// The device core's network requests.
class NetworkService
{
public:
    static NetworkService &instance();

    // Scans the subnet `network`/`mask` for companion agents (TCP, the limits'
    // port): every host address between the network and broadcast addresses
    // except `local`, in ascending order, at most
    // NetworkScanStream::maxConnections at once. A subnet that would reach
    // beyond one private IPv4 block (10/8, 172.16/12, 192.168/16) is not
    // scanned: the stream finishes empty. Answers count only when their
    // "IpAddress" and "SubnetMask" are IPv4 and the address lies in the subnet.
    std::unique_ptr<NetworkScanStream> scanForDevices(const QHostAddress &network, const QHostAddress &mask,
                                                      const std::optional<QHostAddress> &local,
                                                      const NetworkScanLimits &limits = {});

    // Reads the Wi-Fi information, derives the subnet from it
    // (NetworkScanConfiguration::fromWifi) and scans it as above. Without a
    // configuration the stream finishes empty; a failed query fails it. Cancelled
    // while the query is still running, it never starts probing.
    std::unique_ptr<NetworkScanStream> scanWifiSubnet(std::shared_ptr<platform::plugins::WifiInfo> wifi,
                                                      const NetworkScanLimits &limits = {});

private:
    NetworkService() = default;
};

} // namespace app
