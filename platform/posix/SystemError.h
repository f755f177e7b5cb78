#pragma once

#include <QString>

#include <cstring>

namespace platform::posix {

// The C library's text for the errno value `error`.
inline QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace platform::posix
