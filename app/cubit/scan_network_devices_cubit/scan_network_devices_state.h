#pragma once

#include "types/device.h"

#include <QList>

#include <utility>

namespace app {

// What the scan page shows: the devices found, in the order the agents answered.
// None of them is stored yet.
struct ScanNetworkDevicesState
{
    explicit ScanNetworkDevicesState(QList<DevicePtr> found = {})
        : devices(std::move(found))
    {
    }
    virtual ~ScanNetworkDevicesState() = default;

    QList<DevicePtr> devices;
};

// No scan has run yet; the scan page starts here.
struct ScanNetworkDevicesOnboarding : ScanNetworkDevicesState
{
};

// A scan is running; republished with each device found.
struct ScanNetworkDevicesInProgress : ScanNetworkDevicesState
{
    using ScanNetworkDevicesState::ScanNetworkDevicesState;
};

// The scan has ended, for whatever reason.
struct ScanNetworkDevicesCompleted : ScanNetworkDevicesState
{
    using ScanNetworkDevicesState::ScanNetworkDevicesState;
};

} // namespace app
