#pragma once

namespace app {

// The outcome of the last device command, shown by the wake button and the
// action buttons. The plain state is the idle one: the initial state, and the
// state after an outcome's alert has closed.
struct DeviceCommandsState
{
    virtual ~DeviceCommandsState() = default;
};

// A wake request was answered without error, or a folder wake was issued.
struct WakeUpSuccessState : DeviceCommandsState
{
};

// A wake failed.
struct WakeUpErrorState : DeviceCommandsState
{
};

// A wake was asked with no device.
struct WakeUpErrorNoDeviceSelectedState : DeviceCommandsState
{
};

// A power command (shutdown, reboot, sleep or lock) was sent, to one device or a folder.
struct ShutdownSuccessState : DeviceCommandsState
{
};

// A power command to one device failed.
struct ShutdownErrorState : DeviceCommandsState
{
};

} // namespace app
