#include "platform/plugins/storage_permission/StoragePermission.h"

#include "platform/plugins/storage_permission/LinuxStoragePermission.h"

namespace platform::plugins {

namespace {

// Used from the UI thread only.
std::shared_ptr<StoragePermission> &current()
{
    static std::shared_ptr<StoragePermission> permission = std::make_shared<LinuxStoragePermission>();
    return permission;
}

} // namespace

std::shared_ptr<StoragePermission> StoragePermission::instance()
{
    return current();
}

void StoragePermission::setInstance(std::shared_ptr<StoragePermission> permission)
{
    current() = permission ? std::move(permission) : std::make_shared<LinuxStoragePermission>();
}

} // namespace platform::plugins
