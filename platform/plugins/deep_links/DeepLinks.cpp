#include "platform/plugins/deep_links/DeepLinks.h"

namespace platform::plugins {

namespace {

// Used from the UI thread only.
std::shared_ptr<DeepLinks> &current()
{
    static std::shared_ptr<DeepLinks> plugin;
    return plugin;
}

} // namespace

std::shared_ptr<DeepLinks> DeepLinks::instance()
{
    return current();
}

void DeepLinks::setInstance(std::shared_ptr<DeepLinks> plugin)
{
    current() = std::move(plugin);
}

} // namespace platform::plugins
