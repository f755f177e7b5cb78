/*
 * Holds the device id parameter shared by the wake and power intents, and resolves it into the
 * stored device and its address whenever a run needs them.
 */
#include "widget/DeviceIntent.h"

#include "host/shared/DeviceService.h"

namespace widget {

DeviceIntent::DeviceIntent()
    : DeviceIntent(std::optional<qint64>())
{
}

DeviceIntent::DeviceIntent(qint64 deviceId)
    : DeviceIntent(std::optional<qint64>(deviceId))
{
}

// Every constructor lands here. The parameter is labelled and offered with a stepper.
DeviceIntent::DeviceIntent(std::optional<qint64> deviceId)
    : _deviceId{QStringLiteral("Device Id"), deviceId, platform::widgetkit::ParameterControlStyle::stepper}
{
}

std::optional<DeviceIntent::Target> DeviceIntent::target() const
{
    // Each step gives up with none: no id, no row, or no resolvable address.
    if (!_deviceId.value)
        return std::nullopt;
    const auto row = host::DeviceService::getDevice(*_deviceId.value);
    if (!row.hasValue() || !row.value())
        return std::nullopt;
    std::optional<QString> address = row.value()->ipAddress();
    if (!address)
        return std::nullopt;
    return Target{*row.value(), std::move(*address)};
}

} // namespace widget
