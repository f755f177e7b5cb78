#pragma once

#include <QString>

#include <optional>

namespace app {

// What a device link asks for after selecting its device.
enum class DeviceLinkAction {
    NONE, // "select", any other word, or no action at all
    WAKE_UP,
    SHUTDOWN,
    REBOOT,
    SLEEP,
    LOCK,
};

// A link that names a device: host "device", the action as the first path segment and the device id in
// the query key "deviceId", as in pelzu://device/wake-up?deviceId=7. The scheme is not looked at.
struct DeviceLink
{
    DeviceLinkAction action = DeviceLinkAction::NONE;
    // The "deviceId" text exactly as given (decoded); matched against ids written in decimal.
    QString deviceId;

    // None for text that is no link, a host other than "device" (hosts compare lower-cased) or a link
    // without "deviceId". The action word is compared lower-cased.
    static std::optional<DeviceLink> parse(const QString &link);
};

} // namespace app
