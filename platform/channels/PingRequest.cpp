/*
 * Converts a ping request to and from the channel's argument map, and rejects any map whose shape
 * does not fit.
 */
#include "platform/channels/PingRequest.h"

#include <cmath>
#include <cstdint>

namespace platform::channels {

using engine::EncodableMap;
using engine::EncodableValue;

std::optional<PingRequest> PingRequest::fromArguments(const EncodableValue &arguments)
{
    if (!arguments.isMap() || !arguments.toMap().hasOnlyTextKeys())
        return std::nullopt;
    const EncodableValue &ipAddress = arguments.value(u"ipAddress");
    const EncodableValue &timeout = arguments.value(u"timeout");
    // Any value that isNumber() accepts is taken as the timeout and read as a double.
    if (!ipAddress.isString() || !timeout.isNumber())
        return std::nullopt;
    return PingRequest{ipAddress.toString(), timeout.toDouble()};
}

EncodableValue PingRequest::toArguments() const
{
    // Outside this range a double cannot be converted to an integer safely.
    constexpr double int64Bound = 9.2e18;
    EncodableValue timeoutValue(timeout);
    // A whole timeout goes out as an integer, so 5.0 becomes int64 5 while 2.5 stays a double. NaN
    // fails the equality and infinity fails the bound, so both stay doubles.
    if (std::trunc(timeout) == timeout && std::fabs(timeout) < int64Bound)
        timeoutValue = EncodableValue(static_cast<std::int64_t>(timeout));
    return EncodableMap{{"ipAddress", ipAddress}, {"timeout", timeoutValue}};
}

} // namespace platform::channels
