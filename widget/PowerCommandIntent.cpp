/*
 * Sends one power command to the resolved device as a JSON datagram, built from its stored MAC
 * text and the subclass's command code.
 */
#include "widget/PowerCommandIntent.h"

#include "host/shared/JsonHelper.h"
#include "host/shared/PowerCommandData.h"
#include "host/shared/UdpSocket.h"
#include "platform/channels/CompanionAgent.h"

namespace widget {

platform::widgetkit::IntentResult PowerCommandIntent::perform() const
{
    const auto result = platform::widgetkit::IntentResult::result();
    const std::optional<Target> to = target();
    if (!to)
        return result;
    const QByteArray text = host::JsonHelper::encode(host::PowerCommandData{to->device.macAddress.id, command()});
    // Nothing is sent when encoding yields no bytes. The run still ends with a plain result.
    if (text.isEmpty())
        return result;
    (void)host::UdpSocket::send(to->address, platform::channels::CompanionAgent::port,
                                text); // a failed send is dropped
    return result;
}

} // namespace widget
