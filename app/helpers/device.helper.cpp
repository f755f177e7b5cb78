#include "helpers/device.helper.h"

namespace app {

QString DeviceHelper::broadcastAddress(const QHostAddress &ipAddress, const QHostAddress &subnetMask)
{
    const quint32 mask = subnetMask.toIPv4Address();
    return QHostAddress((ipAddress.toIPv4Address() & mask) | ~mask).toString();
}

} // namespace app
