#pragma once

#include "types/mac-address.h"

#include <QHostAddress>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace app {

// One companion agent's answer to the scan request.
struct NetworkInterfaceMetaData
{
    QString deviceName;
    MacAddress macAddress;
    QHostAddress ipAddress;
    QHostAddress subnetMask;

    // Reads "DeviceName", "MacAddress", "IpAddress" and "SubnetMask"; other
    // members are ignored. Fails (none, with the reason in `error`) on a missing
    // member, a member that is not text, or an address that is no IP literal.
    static std::optional<NetworkInterfaceMetaData> fromJson(const QJsonObject &json, QString *error = nullptr);
};

} // namespace app
