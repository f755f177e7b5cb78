#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <stdexcept>

namespace platform::plugins {
class WifiInfo;
}

namespace app {

class NetworkService;

// Why the local-network permission request ended early.
class PermissionRequestError : public std::runtime_error
{
public:
    explicit PermissionRequestError(const QString &reason);
    const QString &reason() const noexcept { return _reason; }

private:
    QString _reason;
};

class PermissionsHelper
{
public:
    static constexpr int localNetworkPingTimeoutInMs = 1000;

    // Pings the Wi-Fi gateway `wifi` tells once (through `network`, 1000 ms) so that the system
    // asks the user for local-network access; the answer itself is ignored.
    // Without a gateway it completes at once and sends nothing. Throws
    // PermissionRequestError when the Wi-Fi query fails or the gateway text is
    // no IP literal, and ChannelError when the ping fails; callers ignore both.
    static QCoro::Task<void> requestLocalNetworkPermission(std::shared_ptr<platform::plugins::WifiInfo> wifi,
                                                           std::shared_ptr<NetworkService> network);
};

} // namespace app
