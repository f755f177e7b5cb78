#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>
#include <variant>

namespace platform::plugins {

// What the platform reports about the Wi-Fi network the device is on. Each
// text is absent when the platform has no such value (no Wi-Fi, no gateway).
struct WifiAddresses
{
    std::optional<QString> ipAddress;      // own IPv4 address, dotted
    std::optional<QString> gatewayAddress; // the gateway's IPv4 address, dotted
    std::optional<QString> subnetMask;     // dotted
};

struct WifiInfoError
{
    QString reason;
};

using WifiInfoResult = std::variant<WifiAddresses, WifiInfoError>;

// The Wi-Fi information query.
class WifiInfo
{
public:
    virtual ~WifiInfo() = default;

    // Reads the three addresses at one moment.
    virtual QCoro::Task<WifiInfoResult> query() = 0;

    // The query in force: the one the program installed at start-up, null before.
    static std::shared_ptr<WifiInfo> instance();

    // Installs the query in force; a null pointer leaves none.
    static void setInstance(std::shared_ptr<WifiInfo> query);
};

} // namespace platform::plugins
