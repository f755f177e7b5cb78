#pragma once

#include "platform/engine/EncodableValue.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace platform::channels {

// The arguments of "wakeOnLan": {"ipAddress": text, "macAddress": text, "port": integer}.
struct WakeOnLanRequest
{
    QString ipAddress;  // the wake address, already resolved
    QString macAddress; // the MAC text as stored
    std::uint16_t port = 0;

    // None unless `arguments` is a map with text keys holding texts under
    // "ipAddress" and "macAddress" and an integer 0..65535 under "port".
    static std::optional<WakeOnLanRequest> fromArguments(const engine::EncodableValue &arguments);
    engine::EncodableValue toArguments() const;

    friend bool operator==(const WakeOnLanRequest &, const WakeOnLanRequest &) = default;
};

} // namespace platform::channels
