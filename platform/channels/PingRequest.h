#pragma once

#include "platform/engine/EncodableValue.h"

#include <QString>

#include <optional>

namespace platform::channels {

// The arguments of "ping": {"ipAddress": text, "timeout": milliseconds}.
struct PingRequest
{
    QString ipAddress;
    // Milliseconds. App sends an integer; the host takes an integer or a double.
    double timeout = 0;

    // None unless `arguments` is a map with text keys holding a text under
    // "ipAddress" and a number under "timeout".
    static std::optional<PingRequest> fromArguments(const engine::EncodableValue &arguments);
    // "timeout" goes out as an integer when it is a whole number.
    engine::EncodableValue toArguments() const;

    friend bool operator==(const PingRequest &, const PingRequest &) = default;
};

} // namespace platform::channels
