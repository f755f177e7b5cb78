#pragma once

#include "platform/channels/WatchProtocol.h"

#include <QLatin1StringView>
#include <QStringView>

#include <array>
#include <optional>

namespace watch {

// The five things a device can be asked to do, in the order they are listed.
enum class DeviceAction { wake, shutdown, reboot, sleep, lock };

inline constexpr std::array<DeviceAction, 5> allDeviceActions{
    DeviceAction::wake, DeviceAction::shutdown, DeviceAction::reboot, DeviceAction::sleep, DeviceAction::lock};

// The message's "action" text.
QLatin1StringView rawValue(DeviceAction action);
// Exact and case-sensitive: "Wake" and "wake-up" give none.
std::optional<DeviceAction> deviceActionFromRawValue(QStringView text);
// Key of the action's title in the watch's texts.
QLatin1StringView titleKey(DeviceAction action);
// Name of the action's image.
QLatin1StringView imageName(DeviceAction action);
platform::channels::WatchAction watchAction(DeviceAction action);

// The progress of one action on the detail screen.
enum class ActionState { idle, sending, sent, failed };

} // namespace watch
