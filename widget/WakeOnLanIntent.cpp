/*
 * Builds the stored device's magic packet and sends it by UDP to the resolved address and port.
 * The run ends with a plain result whether or not anything was sent.
 */
#include "widget/WakeOnLanIntent.h"

#include "host/shared/UdpSocket.h"
#include "host/shared/WakeOnLanService.h"

#include <limits>

namespace widget {

platform::widgetkit::IntentResult WakeOnLanIntent::perform() const
{
    const auto result = platform::widgetkit::IntentResult::result();
    const std::optional<Target> to = target();
    // A port outside 0 to 65535, for example 70000, skips the send, because it would not fit the
    // 16-bit cast below.
    if (!to || to->device.port < 0 || to->device.port > std::numeric_limits<std::uint16_t>::max())
        return result;
    const auto packet = host::WakeOnLanService::magicPacket(to->device.macAddress);
    // Any other alternative of the packet result sends nothing.
    if (const auto *bytes = std::get_if<QByteArray>(&packet))
        (void)host::UdpSocket::send(to->address, std::uint16_t(to->device.port), *bytes); // a failed send is dropped
    return result;
}

} // namespace widget
