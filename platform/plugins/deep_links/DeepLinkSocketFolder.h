#pragma once

#include "platform/plugins/deep_links/DeepLinkError.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace platform::plugins {

// The per-user folder that holds the deep-link socket, and the checks on both ends.
class DeepLinkSocketFolder
{
public:
    // $XDG_RUNTIME_DIR/pelzu; without XDG_RUNTIME_DIR, Qt's runtime location plus /pelzu.
    static QString defaultPath();

    // The serving side: makes `path` a private folder of this user (created 0700 when missing, a wider
    // mode narrowed to 0700) and refuses a symbolic link, a non-folder or another user's folder. The
    // parent folder must exist.
    static std::optional<DeepLinkError> secure(const QString &path);

    // The sending side: whether `path` is an existing folder of this user (not a symbolic link). False
    // without an error when there is no folder at all.
    static bool isUsable(const QString &path, QString *error);
};

} // namespace platform::plugins
