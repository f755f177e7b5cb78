#pragma once

#include <QLatin1StringView>
#include <QString>

namespace platform::channels {

// The channels the host opens for App once the engine is ready, with their one
// method each. Both ends use these names.
namespace HostChannels {

inline constexpr QLatin1StringView ping("pelzu/ping");
inline constexpr QLatin1StringView pingMethod("ping"); // PingRequest -> round-trip time (double, ms)

inline constexpr QLatin1StringView wakeOnLan("pelzu/wakeOnLan");
inline constexpr QLatin1StringView wakeOnLanMethod("wakeOnLan"); // WakeOnLanRequest -> true

// Event channel: one boolean per network-path update, true while a tunnel-like interface is in use.
inline constexpr QLatin1StringView networkInfo("pelzu/networkInfo");

inline constexpr QLatin1StringView controlCenter("pelzu/controlCenter");
inline constexpr QLatin1StringView reloadAllControlsMethod("reloadAllControls"); // any arguments -> true

inline constexpr QLatin1StringView watch("pelzu/watch");
inline constexpr QLatin1StringView syncDevicesMethod("syncDevices"); // any arguments -> true

// The code of every error answer: the request could not be carried out.
inline constexpr QLatin1StringView unavailableCode("UNAVAILABLE");

// The success value that "ping" and "wakeOnLan" answer to arguments they cannot
// use (not a map, a key missing, a value of another type, a port out of range).
QString unrecognisedArgumentsText();

} // namespace HostChannels

} // namespace platform::channels
