/*
 * Moves the calling thread into a new network namespace and restores it when the object is
 * destroyed. enter first requires a private namespace and saves any existing marker value. It then
 * opens a handle to the thread's current namespace, unshares, and points the marker at the new
 * namespace's inode number. The destructor switches back through that handle and restores or
 * removes the marker.
 */
#include "NestedNetworkNamespace.h"

#include "support/Environment.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

namespace {
constexpr const char markerName[] = "PELZU_ISOLATED_NETNS";
}

std::unique_ptr<NestedNetworkNamespace> NestedNetworkNamespace::enter(QString *error)
{
    auto fail = [error](const char *what) {
        if (error)
            *error =
                QStringLiteral("%1: %2").arg(QString::fromLatin1(what), QString::fromLocal8Bit(std::strerror(errno)));
        return nullptr;
    };
    if (!inPrivateNetworkNamespace()) {
        if (error)
            *error = QStringLiteral("not in a private network namespace");
        return nullptr;
    }
    std::unique_ptr<NestedNetworkNamespace> nested(new NestedNetworkNamespace);
    if (const char *marker = std::getenv(markerName)) {
        nested->_hadMarker = true;
        nested->_marker = marker;
    }
    // The handle lets the destructor setns back. If a later step fails, the object is dropped with
    // the null result, and its destructor returns the thread here and resets the marker.
    nested->_previous = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    if (nested->_previous < 0)
        return fail("open /proc/thread-self/ns/net");
    if (::unshare(CLONE_NEWNET) != 0)
        return fail("unshare");
    struct stat mine = {};
    if (::stat("/proc/self/ns/net", &mine) != 0)
        return fail("stat");
    ::setenv(markerName, std::to_string(mine.st_ino).c_str(), 1);
    return nested;
}

NestedNetworkNamespace::~NestedNetworkNamespace()
{
    // Only a failed open leaves this negative, and by then neither the namespace nor the marker
    // has changed.
    if (_previous < 0)
        return;
    ::setns(_previous, CLONE_NEWNET);
    ::close(_previous);
    if (_hadMarker)
        ::setenv(markerName, _marker.constData(), 1);
    else
        ::unsetenv(markerName);
}

} // namespace testsupport
