#include "widget/WakeOnLanIntent.h"

#include "host/shared/DeviceService.h"
#include "host/shared/UdpSocket.h"
#include "host/shared/WakeOnLanService.h"

#include <limits>

namespace widget {

platform::widgetkit::IntentResult WakeOnLanIntent::perform() const
{
    const auto result = platform::widgetkit::IntentResult::result();
    if (!deviceId().value)
        return result;
    const auto row = host::DeviceService::getDevice(*deviceId().value);
    if (!row.hasValue() || !row.value())
        return result;
    const host::Device &device = *row.value();
    const std::optional<QString> address = device.ipAddress();
    if (!address)
        return result;
    if (device.port < 0 || device.port > std::numeric_limits<std::uint16_t>::max())
        return result;
    const auto packet = host::WakeOnLanService::magicPacket(device.macAddress);
    if (const auto *bytes = std::get_if<QByteArray>(&packet))
        (void)host::UdpSocket::send(*address, std::uint16_t(device.port), *bytes); // a failed send is dropped
    return result;
}

} // namespace widget
