#include "platform/plugins/app_group_directory/AppGroupDirectory.h"

#include <mutex>

namespace platform::plugins {

namespace {

// The readers of the shared database may run on any thread.
std::mutex locatorMutex;

std::shared_ptr<const AppGroupDirectory> &locator()
{
    static std::shared_ptr<const AppGroupDirectory> current;
    return current;
}

} // namespace

std::shared_ptr<const AppGroupDirectory> AppGroupDirectory::instance()
{
    std::lock_guard lock(locatorMutex);
    return locator();
}

void AppGroupDirectory::setInstance(std::shared_ptr<const AppGroupDirectory> replacement)
{
    std::lock_guard lock(locatorMutex);
    locator() = std::move(replacement);
}

} // namespace platform::plugins
