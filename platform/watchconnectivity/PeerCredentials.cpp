/*
 * Compares the user id the kernel recorded for the socket's peer with this process's effective
 * user id; a negative descriptor or a failed query counts as another user.
 */
#include "PeerCredentials.h"

#include <sys/socket.h>
#include <unistd.h>

namespace platform::watchconnectivity {

bool peerIsSameUser(qintptr fd)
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

} // namespace platform::watchconnectivity
