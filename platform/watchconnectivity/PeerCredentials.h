#pragma once

#include <QtGlobal>

namespace platform::watchconnectivity {

// True when the process at the other end of the connected Unix socket `fd` runs as this
// process's effective user (SO_PEERCRED, taken by the kernel at connect/listen time).
bool peerIsSameUser(qintptr fd);

} // namespace platform::watchconnectivity
