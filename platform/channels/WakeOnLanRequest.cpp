/*
 * Converts the "wakeOnLan" arguments between a codec map and the request struct. Each field's type
 * is checked on the way in, and so is the port's range.
 */
#include "platform/channels/WakeOnLanRequest.h"

#include <limits>

namespace platform::channels {

using engine::EncodableMap;
using engine::EncodableValue;

std::optional<WakeOnLanRequest> WakeOnLanRequest::fromArguments(const EncodableValue &arguments)
{
    if (!arguments.isMap() || !arguments.toMap().hasOnlyTextKeys())
        return std::nullopt;
    const EncodableValue &ipAddress = arguments.value(u"ipAddress");
    const EncodableValue &macAddress = arguments.value(u"macAddress");
    const EncodableValue &port = arguments.value(u"port");
    if (!ipAddress.isString() || !macAddress.isString() || !port.isInt())
        return std::nullopt;
    // The codec integer is wider than the port, so values such as -1 or 65536 are refused here,
    // before the narrowing cast below.
    if (port.toInt() < 0 || port.toInt() > std::numeric_limits<std::uint16_t>::max())
        return std::nullopt;
    return WakeOnLanRequest{ipAddress.toString(), macAddress.toString(), static_cast<std::uint16_t>(port.toInt())};
}

EncodableValue WakeOnLanRequest::toArguments() const
{
    // The port goes out as a plain int, so the other end reads the integer that fromArguments
    // accepts.
    return EncodableMap{{"ipAddress", ipAddress}, {"macAddress", macAddress}, {"port", int(port)}};
}

} // namespace platform::channels
