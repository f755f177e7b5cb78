#pragma once

#include "SessionTypes.h"

#include <QString>

#include <optional>

namespace platform::watchconnectivity {

// The per-user folder that holds the session socket and the watch's pairing record.
class RuntimeDirectory
{
public:
    // $XDG_RUNTIME_DIR/pelzu; without it, a private folder in the temporary folder (posix::runtimeFolderPath).
    static QString defaultPath();

    // Makes `path` a private folder of this user: creates it with mode 0700 when missing,
    // narrows a wider mode to 0700, and refuses a symbolic link, a non-folder, a folder
    // owned by another user or one holding another user's files. The parent folder must exist.
    static std::optional<SessionError> secure(const QString &path);
};

} // namespace platform::watchconnectivity
