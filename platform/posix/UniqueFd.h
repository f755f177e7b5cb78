#pragma once

#include <unistd.h>

namespace platform::posix {

// Owns a file descriptor and closes it on every way out; a negative value owns nothing.
class UniqueFd
{
public:
    explicit UniqueFd(int fd)
        : _fd(fd)
    {
    }
    ~UniqueFd()
    {
        if (_fd >= 0)
            ::close(_fd);
    }
    UniqueFd(const UniqueFd &) = delete;
    UniqueFd &operator=(const UniqueFd &) = delete;

    int get() const { return _fd; }

private:
    int _fd;
};

} // namespace platform::posix
