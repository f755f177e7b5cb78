#include "support/Environment.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

bool inCi()
{
    const char *ci = std::getenv("PELZU_CI");
    return ci && std::string_view(ci) == "1";
}

bool inPrivateNetworkNamespace()
{
    struct stat mine
    {
    };
    if (stat("/proc/self/ns/net", &mine) != 0)
        return false; // cannot tell: assume the real network
    // scripts/test names the namespace it made for the run.
    if (const char *made = std::getenv("PELZU_ISOLATED_NETNS"); made && *made)
        return std::to_string(mine.st_ino) == made;
    struct stat init
    {
    };
    if (stat("/proc/1/ns/net", &init) != 0)
        return false;
    return mine.st_ino != init.st_ino || mine.st_dev != init.st_dev;
}

bool isRoot()
{
    return geteuid() == 0;
}

} // namespace testsupport
