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

    enum class Kind { Onboarding, InProgress, Completed };
    // What to match on: a switch over it without a default names a missed kind.
    virtual Kind kind() const = 0;

    QList<DevicePtr> devices;
};

// No scan has run yet; the scan page starts here.
struct ScanNetworkDevicesOnboarding : ScanNetworkDevicesState
{
    Kind kind() const override { return Kind::Onboarding; }
};

// A scan is running; republished with each device found.
struct ScanNetworkDevicesInProgress : ScanNetworkDevicesState
{
    Kind kind() const override { return Kind::InProgress; }
    using ScanNetworkDevicesState::ScanNetworkDevicesState;
};

// The scan has ended, for whatever reason.
struct ScanNetworkDevicesCompleted : ScanNetworkDevicesState
{
    Kind kind() const override { return Kind::Completed; }
    using ScanNetworkDevicesState::ScanNetworkDevicesState;
};

} // namespace app
