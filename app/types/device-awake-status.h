#pragma once

#include <optional>

namespace app {

// Each value's number is its position.
enum class DeviceAwakeStatusEnum {
    PENDING = 0, // a check is in flight
    NOT_AWAKE = 1,
    AWAKE = 2,
};

// What the last awake-status check of a device found.
struct DeviceAwakeStatus
{
    DeviceAwakeStatusEnum status = DeviceAwakeStatusEnum::NOT_AWAKE;
    // Round-trip time in whole milliseconds; present only with AWAKE.
    std::optional<int> latency;

    friend bool operator==(const DeviceAwakeStatus &, const DeviceAwakeStatus &) = default;
};

} // namespace app
