#pragma once

#include "platform/plugins/app_group_directory/AppGroupDirectory.h"

namespace platform::plugins {

// Linux has no application groups: the container is $PELZU_APP_GROUP_DIR, else
// a folder named after the group in the XDG data folder; the documents folder is
// $PELZU_DOCUMENTS_DIR, else Pelzu/Documents in the XDG data folder. A relative setting is
// ignored with a warning, as relative XDG values are.
class LinuxAppGroupDirectory final : public AppGroupDirectory
{
public:
    std::optional<QString> containerDirectory(const QString &groupId) const override;
    std::optional<QString> documentsDirectory() const override;

    // $XDG_DATA_HOME when it is an absolute path, else ~/.local/share; none
    // without a home folder.
    static std::optional<QString> dataHome();
};

} // namespace platform::plugins
