/*
 * Maps one protocol device entry onto the watch's struct, or gives none when the protocol parser
 * rejects it.
 */
#include "watch/WatchDevice.h"

#include "platform/channels/WatchProtocol.h"

namespace watch {

std::optional<WatchDevice> WatchDevice::fromPayloadEntry(const platform::engine::EncodableValue &entry)
{
    const auto parsed = platform::channels::WatchDeviceEntry::parse(entry);
    if (!parsed)
        return std::nullopt;
    return WatchDevice{parsed->id, parsed->name, parsed->macAddress};
}

} // namespace watch
