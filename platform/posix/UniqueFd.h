#pragma once

#include <unistd.h>

#include <utility>

namespace platform::posix {

// Owns a file descriptor and closes it on every way out; a negative value owns nothing.
// Moving hands the descriptor over and leaves the source owning nothing.
class UniqueFd
{
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd)
        : _fd(fd)
    {
    }
    ~UniqueFd() { reset(); }
    UniqueFd(const UniqueFd &) = delete;
    UniqueFd &operator=(const UniqueFd &) = delete;
    UniqueFd(UniqueFd &&other) noexcept
        : _fd(other.release())
    {
    }
    UniqueFd &operator=(UniqueFd &&other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }

    int get() const { return _fd; }
    bool isValid() const { return _fd >= 0; }

    // Gives the descriptor up without closing it.
    [[nodiscard]] int release() { return std::exchange(_fd, -1); }

    // Closes what is owned and takes `fd` instead.
    void reset(int fd = -1)
    {
        const int old = std::exchange(_fd, fd);
        if (old >= 0 && old != fd)
            ::close(old);
    }

private:
    int _fd = -1;
};

} // namespace platform::posix
