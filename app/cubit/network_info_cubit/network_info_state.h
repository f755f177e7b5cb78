#pragma once

#include <QString>

#include <optional>

namespace app {

// What the phone knows about its own network, for the network information card.
struct NetworkInfoState
{
    std::optional<QString> wifiIp;
    std::optional<QString> gatewayIp;
    std::optional<QString> subnetMask;
    // The last value the host sent on "pelzu/networkInfo".
    bool isVpnActive = false;
    // Exactly when wifiIp is present.
    bool isConnected = false;

    friend bool operator==(const NetworkInfoState &, const NetworkInfoState &) = default;
};

} // namespace app
