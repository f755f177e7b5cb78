/*
 * Keeps the installed storage permission in one function-local static shared pointer. instance
 * returns a copy, which stays null until setInstance stores one; setInstance replaces it outright.
 */
#include "platform/plugins/storage_permission/StoragePermission.h"

namespace platform::plugins {

namespace {

// Used from the UI thread only.
std::shared_ptr<StoragePermission> &current()
{
    static std::shared_ptr<StoragePermission> permission;
    return permission;
}

} // namespace

std::shared_ptr<StoragePermission> StoragePermission::instance()
{
    return current();
}

void StoragePermission::setInstance(std::shared_ptr<StoragePermission> permission)
{
    current() = std::move(permission);
}

} // namespace platform::plugins
