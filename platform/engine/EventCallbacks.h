#pragma once

#include "platform/engine/EncodableValue.h"
#include "platform/engine/MethodError.h"

#include <functional>

namespace platform::engine {

// Where a stream's events go. Any of the three may be empty.
struct EventCallbacks
{
    std::function<void(const EncodableValue &event)> onEvent;
    // An error event; the stream goes on unless it was the listen that failed.
    std::function<void(const MethodError &error)> onError;
    // The end of the stream; nothing follows it.
    std::function<void()> onDone;
};

} // namespace platform::engine
