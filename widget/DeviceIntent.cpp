#include "widget/DeviceIntent.h"

namespace widget {

DeviceIntent::DeviceIntent()
    : DeviceIntent(std::optional<qint64>())
{
}

DeviceIntent::DeviceIntent(qint64 deviceId)
    : DeviceIntent(std::optional<qint64>(deviceId))
{
}

DeviceIntent::DeviceIntent(std::optional<qint64> deviceId)
    : _deviceId{QStringLiteral("Device Id"), deviceId, platform::widgetkit::ParameterControlStyle::stepper}
{
}

} // namespace widget
