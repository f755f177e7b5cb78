#pragma once

#include <QtGlobal>

#include <sys/socket.h>
#include <unistd.h>

namespace platform::posix {

// True when the process at the other end of the connected Unix socket `fd` runs as this
// process's effective user (SO_PEERCRED, taken by the kernel at connect/listen time).
inline bool peerIsSameUser(qintptr fd)
{
    if (fd < 0)
        return false;
    struct ucred credentials
    {
    };
    socklen_t length = sizeof credentials;
    if (::getsockopt(int(fd), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || length != sizeof credentials)
        return false;
    return credentials.uid == ::geteuid();
}

} // namespace platform::posix
