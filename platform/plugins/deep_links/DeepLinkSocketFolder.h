#pragma once

#include "platform/plugins/deep_links/DeepLinkError.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace platform::plugins {

// The per-user folder that holds the deep-link socket, and the sending side's check of it (the serving
// side's LocalSocketServer secures it).
class DeepLinkSocketFolder
{
public:
    // $XDG_RUNTIME_DIR/pelzu; without it, a private folder in the temporary folder (posix::runtimeFolderPath).
    static QString defaultPath();

    // The sending side: whether `path` is an existing folder of this user (not a symbolic link). False
    // without an error when there is no folder at all.
    static bool isUsable(const QString &path, QString *error);
};

} // namespace platform::plugins
