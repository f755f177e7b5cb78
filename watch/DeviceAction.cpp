/*
 * Maps each DeviceAction to the protocol's WatchAction, to the message text taken from it, and to
 * a title key and an image name. Parsing goes the other way by comparing the text with each
 * action's raw value in allDeviceActions order. All four mappings are switches over the five
 * enumerators.
 */
#include "watch/DeviceAction.h"

namespace watch {

using platform::channels::WatchAction;

WatchAction watchAction(DeviceAction action)
{
    switch (action) {
    case DeviceAction::wake:
        return WatchAction::wake;
    case DeviceAction::shutdown:
        return WatchAction::shutdown;
    case DeviceAction::reboot:
        return WatchAction::reboot;
    case DeviceAction::sleep:
        return WatchAction::sleep;
    case DeviceAction::lock:
        return WatchAction::lock;
    }
    // Reached only for a value outside the enumerators, which the switch above leaves unhandled.
    Q_UNREACHABLE();
}

QLatin1StringView rawValue(DeviceAction action)
{
    // Taking the text from the protocol's own mapping keeps the watch and the message spelling in
    // step.
    return platform::channels::watchActionText(watchAction(action));
}

std::optional<DeviceAction> deviceActionFromRawValue(QStringView text)
{
    // A linear scan over five actions that returns the first exact match; empty or unknown text
    // falls through to nullopt.
    for (DeviceAction action : allDeviceActions) {
        if (text == rawValue(action))
            return action;
    }
    return std::nullopt;
}

QLatin1StringView titleKey(DeviceAction action)
{
    switch (action) {
    case DeviceAction::wake:
        return QLatin1StringView("wakeUp");
    case DeviceAction::shutdown:
        return QLatin1StringView("shutdown");
    case DeviceAction::reboot:
        return QLatin1StringView("reboot");
    case DeviceAction::sleep:
        return QLatin1StringView("sleep");
    case DeviceAction::lock:
        return QLatin1StringView("lock");
    }
    Q_UNREACHABLE();
}

QLatin1StringView imageName(DeviceAction action)
{
    switch (action) {
    case DeviceAction::wake:
        return QLatin1StringView("PowerOn");
    case DeviceAction::shutdown:
        return QLatin1StringView("PowerOff");
    case DeviceAction::reboot:
        return QLatin1StringView("Reboot");
    case DeviceAction::sleep:
        return QLatin1StringView("Sleep");
    case DeviceAction::lock:
        return QLatin1StringView("Lock");
    }
    Q_UNREACHABLE();
}

} // namespace watch
