#pragma once

#include "platform/plugins/storage_permission/StoragePermission.h"

namespace platform::plugins {

// A desktop user reaches their files through the file dialog; nothing to ask.
class LinuxStoragePermission final : public StoragePermission
{
public:
    QCoro::Task<PermissionStatus> request() override;
};

} // namespace platform::plugins
