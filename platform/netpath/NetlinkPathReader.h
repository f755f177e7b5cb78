#pragma once

#include "platform/netpath/NetworkPath.h"

#include <optional>

namespace platform::netpath {

// Reads the network path as the kernel sees it now: one link dump and one
// address dump over a short-lived NETLINK_ROUTE socket. Returns nothing, with
// the reason in `error`, when the kernel cannot be asked.
std::optional<NetworkPath> readNetworkPath(QString *error = nullptr);

} // namespace platform::netpath
