#pragma once

#include <sys/resource.h>

namespace platform::posix {

// Raises this process's soft limit on open descriptors to its hard limit.
// Many systems start programs with a soft limit of 1024 although the hard
// one is far higher; a large device list must not hit it first. A safety
// net only: nothing here should need a descriptor per device. Nothing in
// these programs uses select(), the one call that breaks above 1024.
// Returns whether the soft limit now equals the hard one.
inline bool raiseOpenFileLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return false;
    if (limit.rlim_cur == limit.rlim_max)
        return true;
    limit.rlim_cur = limit.rlim_max;
    return ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

} // namespace platform::posix
