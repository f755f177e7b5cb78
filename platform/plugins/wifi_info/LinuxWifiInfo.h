#pragma once

#include "platform/plugins/wifi_info/WifiInfo.h"

#include <QByteArrayView>

namespace platform::plugins {

// Linux has no notion of "the Wi-Fi": the network that carries the default
// route stands in for it. Its gateway comes from the kernel's IPv4 routing
// table, the address and mask from the interface of that route.
class LinuxWifiInfo final : public WifiInfo
{
public:
    explicit LinuxWifiInfo(QString routeTablePath = QStringLiteral("/proc/net/route"));

    QCoro::Task<WifiInfoResult> query() override;

    // The same, without waiting.
    WifiInfoResult read() const;

    struct DefaultRoute
    {
        QString interfaceName;
        std::optional<quint32> gateway; // host byte order; none for a route straight onto the link
    };

    // The default route of a routing table in the text form of /proc/net/route;
    // of several, the one with the lowest metric.
    static std::optional<DefaultRoute> defaultRoute(QByteArrayView table);

private:
    QString _routeTablePath;
};

} // namespace platform::plugins
