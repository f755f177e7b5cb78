/*
 * Moves this process into a fresh network namespace once, after checking that it already runs as
 * root in a private one. It then publishes the new namespace's inode in PELZU_ISOLATED_NETNS, so
 * the isolation checks accept it, and brings up its loopback.
 */
#include "support/OwnNetworkNamespace.h"

#include "support/Environment.h"
#include "support/TestNetwork.h"

#include <sched.h>
#include <stdlib.h>
#include <string>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace testsupport {

bool enterOwnNetworkNamespace(QString *error)
{
    // Kept across calls; after the first success, later calls return at once without a second
    // unshare.
    static bool entered = false;
    if (entered)
        return true;
    if (!inPrivateNetworkNamespace() || !isRoot()) {
        if (error)
            *error = QStringLiteral("needs root in a private network namespace");
        return false;
    }
    if (unshare(CLONE_NEWNET) != 0) {
        if (error)
            *error = QStringLiteral("unshare: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    struct stat mine
    {
    };
    // The inode of /proc/self/ns/net identifies the namespace just entered.
    if (stat("/proc/self/ns/net", &mine) != 0) {
        if (error)
            *error = QStringLiteral("cannot see the new namespace");
        return false;
    }
    // The new namespace is as private as the one it sits in; say so to the checks.
    setenv("PELZU_ISOLATED_NETNS", std::to_string(mine.st_ino).c_str(), 1);
    entered = true;
    // The overall result is that of bringing up loopback.
    return TestNetwork::ip({QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lo"), QStringLiteral("up")},
                           error);
}

} // namespace testsupport
