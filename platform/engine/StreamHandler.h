#pragma once

#include "platform/engine/EncodableValue.h"
#include "platform/engine/EventSink.h"
#include "platform/engine/MethodError.h"

#include <optional>

namespace platform::engine {

// The host side of an event channel: starts and stops one stream of events.
// A listen while a stream is running first cancels that stream (onCancel with
// null arguments), so at most one sink is active at a time.
class StreamHandler
{
public:
    virtual ~StreamHandler() = default;

    // Start sending events to `events`; an error refuses the listen.
    virtual std::optional<MethodError> onListen(const EncodableValue &arguments, const EventSink &events) = 0;
    // Stop; the sink given to onListen is already inert.
    virtual std::optional<MethodError> onCancel(const EncodableValue &arguments) = 0;
};

} // namespace platform::engine
