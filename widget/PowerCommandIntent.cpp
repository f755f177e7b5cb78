#include "widget/PowerCommandIntent.h"

#include "host/shared/DeviceService.h"
#include "host/shared/JsonHelper.h"
#include "host/shared/PowerCommandData.h"
#include "host/shared/UdpSocket.h"
#include "platform/channels/CompanionAgent.h"

namespace widget {

platform::widgetkit::IntentResult PowerCommandIntent::perform() const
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
    const QByteArray text = host::JsonHelper::encode(host::PowerCommandData{device.macAddress.id, command()});
    if (text.isEmpty())
        return result;
    (void)host::UdpSocket::send(*address, platform::channels::CompanionAgent::port, text); // a failed send is dropped
    return result;
}

} // namespace widget
