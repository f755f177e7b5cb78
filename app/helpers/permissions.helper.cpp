/*
 * Prompts the system for local-network access by sending one ping to the Wi-Fi gateway. The Wi-Fi
 * query yields either an error or addresses, and only a gateway that parses as an IP literal is
 * pinged.
 */
#include "helpers/permissions.helper.h"

#include "helpers/ip-address.helper.h"
#include "platform/plugins/wifi_info/WifiInfo.h"
#include "services/network.service.h"

#include <variant>

namespace app {

PermissionRequestError::PermissionRequestError(const QString &reason)
    : std::runtime_error(reason.toStdString())
    , _reason(reason)
{
}

QCoro::Task<void> PermissionsHelper::requestLocalNetworkPermission(std::shared_ptr<platform::plugins::WifiInfo> wifi,
                                                                   std::shared_ptr<NetworkService> network)
{
    const platform::plugins::WifiInfoResult result = co_await wifi->query();
    if (const auto *error = std::get_if<platform::plugins::WifiInfoError>(&result))
        throw PermissionRequestError(QStringLiteral("Wi-Fi query failed: ") + error->reason);
    // The error alternative was ruled out just above, so std::get cannot throw here.
    const auto &gateway = std::get<platform::plugins::WifiAddresses>(result).gatewayAddress;
    if (!gateway)
        co_return;
    const auto address = IpAddressHelper::parse(*gateway);
    if (!address)
        throw PermissionRequestError(QStringLiteral("gateway is no IP address: ") + *gateway);
    // Awaited so that a ChannelError from the ping reaches the caller.
    const std::optional<double> answer = co_await network->ping(*address, localNetworkPingTimeoutInMs);
    Q_UNUSED(answer);
}

} // namespace app
