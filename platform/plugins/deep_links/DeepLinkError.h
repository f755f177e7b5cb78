#pragma once

#include <QString>

namespace platform::plugins {

// Why links cannot be served or handed over.
struct DeepLinkError
{
    enum class Code {
        UnsafeFolder,  // the socket folder is a symbolic link, not a folder, or another user's
        AlreadyServed, // another instance serves the folder
        SocketFailed,  // the socket could not be set up
    };
    Code code;
    QString reason;
};

} // namespace platform::plugins
