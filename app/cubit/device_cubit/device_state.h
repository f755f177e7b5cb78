#pragma once

#include "types/device.h"

#include <QList>

namespace app {

// The device list and the selected device.
struct DeviceState
{
    // In storage order; new objects on every load, so code that must find the
    // same device in a later state compares ids.
    QList<DevicePtr> devices;
    // One of `devices`; null only while the list is empty.
    DevicePtr selectedDevice;
};

} // namespace app
