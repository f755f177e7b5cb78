#pragma once

#include <QString>

namespace platform::localsocket {

// Why a LocalSocketServer cannot serve; `reason` names the path concerned.
struct LocalServerError
{
    enum class Code {
        UnsafeFolder,  // the folder is a symbolic link, not a folder, or holds something of another user's
        AlreadyServed, // another process holds the folder's lock for this name
        SocketFailed,  // the folder, lock or socket could not be made
    };
    Code code;
    QString reason;
};

} // namespace platform::localsocket
