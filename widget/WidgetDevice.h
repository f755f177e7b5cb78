#pragma once

#include "host/shared/Device.h"

namespace widget {

// A device as the widget shows it: the stored row and whether it answered a ping.
struct WidgetDevice
{
    host::Device device;
    bool isAwake = false;

    bool operator==(const WidgetDevice &) const = default;
};

} // namespace widget
