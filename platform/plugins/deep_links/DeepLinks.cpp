#include "platform/plugins/deep_links/DeepLinks.h"

#include "platform/plugins/deep_links/LinuxDeepLinks.h"

namespace platform::plugins {

namespace {

// Used from the UI thread only.
std::shared_ptr<DeepLinks> &current()
{
    static std::shared_ptr<DeepLinks> plugin = std::make_shared<LinuxDeepLinks>();
    return plugin;
}

} // namespace

std::shared_ptr<DeepLinks> DeepLinks::instance()
{
    return current();
}

void DeepLinks::setInstance(std::shared_ptr<DeepLinks> plugin)
{
    current() = plugin ? std::move(plugin) : std::make_shared<LinuxDeepLinks>();
}

} // namespace platform::plugins
