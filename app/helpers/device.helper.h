#pragma once

#include <QHostAddress>
#include <QString>

namespace app {

class DeviceHelper
{
public:
    // The directed broadcast address of an IPv4 address and mask, dotted: per
    // octet, (address AND mask) OR (255 - mask).
    static QString broadcastAddress(const QHostAddress &ipAddress, const QHostAddress &subnetMask);
};

} // namespace app
