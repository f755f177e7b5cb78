#pragma once

#include "platform/channels/CompanionAgent.h"
#include "platform/engine/BinaryMessenger.h"
#include "services/network-scan.stream.h"
#include "types/device-pinger.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHostAddress>
#include <QPointer>
#include <QString>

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
    static constexpr int defaultPingTimeoutInMs = 60000;
    // Where companion agents listen for power commands.
    static constexpr quint16 powerCommandPort = platform::channels::CompanionAgent::port;

    // `messenger` is App's end of the engine's messenger, which carries the
    // pings. Without one, or once it is gone, pings fail.
    explicit NetworkService(platform::engine::BinaryMessenger *messenger);

    // Asks the host to ping `address`: "ping" on "pelzu/ping" with
    // {"ipAddress": text, "timeout": timeoutInMs as an integer}. Completes with
    // the round-trip time in milliseconds, or none when the host answers null.
    // Throws ChannelError on an error answer (the host's "UNAVAILABLE" for a
    // failed or timed-out ping), not-implemented, no handler, or an answer that
    // is neither a number nor null.
    QCoro::Task<std::optional<double>> ping(QHostAddress address, int timeoutInMs = defaultPingTimeoutInMs);

    // Sends `bytes` as one datagram to powerCommandPort of `address` from a
    // fresh socket (IPv4 wildcard, system-chosen port, broadcast permitted, so
    // a directed broadcast address works), then closes it. Throws
    // UdpSendError when the socket cannot be set up or the datagram does not
    // leave whole.
    QCoro::Task<void> sendUdpPacket(QHostAddress address, QByteArray bytes);

    // `network` as the devices' pinger; the pinger keeps it alive.
    static std::shared_ptr<DevicePinger> devicePinger(std::shared_ptr<NetworkService> network);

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
    QPointer<platform::engine::BinaryMessenger> _messenger;
};

} // namespace app
