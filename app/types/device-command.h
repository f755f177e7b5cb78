#pragma once

namespace app {

// Power commands; the number is the "Command" code of the power-command datagram.
enum class DeviceCommand {
    SHUTDOWN = 0,
    REBOOT = 1,
    SLEEP = 2,
    LOCK = 3,
};

} // namespace app
