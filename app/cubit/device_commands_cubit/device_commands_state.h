#pragma once

namespace app {

// The outcome of the last device command, shown by the wake button and the
// action buttons. The plain state is the idle one: the initial state, and the
// state after an outcome's alert has closed.
struct DeviceCommandsState
{
    enum class Kind { Idle, WakeUpSuccess, WakeUpError, WakeUpErrorNoDeviceSelected, ShutdownSuccess, ShutdownError };

    virtual ~DeviceCommandsState() = default;

    // What to match on: a switch over it without a default names a missed kind.
    virtual Kind kind() const { return Kind::Idle; }
};

// A wake request was answered without error, or a folder wake was issued.
struct WakeUpSuccessState : DeviceCommandsState
{
    Kind kind() const override { return Kind::WakeUpSuccess; }
};

// A wake failed.
struct WakeUpErrorState : DeviceCommandsState
{
    Kind kind() const override { return Kind::WakeUpError; }
};

// A wake was asked with no device.
struct WakeUpErrorNoDeviceSelectedState : DeviceCommandsState
{
    Kind kind() const override { return Kind::WakeUpErrorNoDeviceSelected; }
};

// A power command (shutdown, reboot, sleep or lock) was sent, to one device or a folder.
struct ShutdownSuccessState : DeviceCommandsState
{
    Kind kind() const override { return Kind::ShutdownSuccess; }
};

// A power command to one device failed.
struct ShutdownErrorState : DeviceCommandsState
{
    Kind kind() const override { return Kind::ShutdownError; }
};

} // namespace app
