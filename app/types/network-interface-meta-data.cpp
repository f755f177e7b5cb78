/*
 * Reads one agent's scan answer from JSON, member by member in a fixed order. Each member goes
 * through text(), and addresses also go through IpAddressHelper::parse. The first failure stops
 * the read and leaves its reason in the optional error string.
 */
#include "types/network-interface-meta-data.h"

#include "helpers/ip-address.helper.h"

namespace app {

namespace {

// Only a JSON string counts: a missing key reports "no", while a number or null reports "is not
// text". `error` may be null, and then only the none is returned.
std::optional<QString> text(const QJsonObject &json, const QString &key, QString *error)
{
    const auto value = json.value(key);
    if (value.isString())
        return value.toString();
    if (error)
        *error =
            value.isUndefined() ? QStringLiteral("no \"%1\"").arg(key) : QStringLiteral("\"%1\" is not text").arg(key);
    return std::nullopt;
}

std::optional<QHostAddress> address(const QJsonObject &json, const QString &key, QString *error)
{
    const auto value = text(json, key, error);
    if (!value)
        return std::nullopt;
    auto parsed = IpAddressHelper::parse(*value);
    if (!parsed && error)
        *error = QStringLiteral("\"%1\" is not an IP address").arg(key);
    return parsed;
}

} // namespace

std::optional<NetworkInterfaceMetaData> NetworkInterfaceMetaData::fromJson(const QJsonObject &json, QString *error)
{
    const auto deviceName = text(json, QStringLiteral("DeviceName"), error);
    if (!deviceName)
        return std::nullopt;
    const auto macAddress = text(json, QStringLiteral("MacAddress"), error);
    if (!macAddress)
        return std::nullopt;
    const auto ipAddress = address(json, QStringLiteral("IpAddress"), error);
    if (!ipAddress)
        return std::nullopt;
    const auto subnetMask = address(json, QStringLiteral("SubnetMask"), error);
    if (!subnetMask)
        return std::nullopt;
    // The MAC text is kept as given, since MacAddress checks nothing when made.
    return NetworkInterfaceMetaData{*deviceName, MacAddress(*macAddress), *ipAddress, *subnetMask};
}

} // namespace app
