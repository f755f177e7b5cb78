#include "platform/plugins/storage_permission/LinuxStoragePermission.h"

namespace platform::plugins {

// Answers Granted at once, without asking anyone or waiting.
QCoro::Task<PermissionStatus> LinuxStoragePermission::request()
{
    co_return PermissionStatus::Granted;
}

} // namespace platform::plugins
