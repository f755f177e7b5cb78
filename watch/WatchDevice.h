#pragma once

#include "platform/engine/EncodableValue.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace watch {

// One device as the phone describes it; identified by `id`, compared by every field.
struct WatchDevice
{
    std::int64_t id = 0;
    QString name;
    QString macAddress; // as the phone stores it; empty when it sent none

    // From one entry of a device payload: none unless "id" is an integer and "name" a
    // text; a missing or non-text "macAddress" gives an empty MAC text.
    static std::optional<WatchDevice> fromPayloadEntry(const platform::engine::EncodableValue &entry);

    friend bool operator==(const WatchDevice &, const WatchDevice &) = default;
};

} // namespace watch
