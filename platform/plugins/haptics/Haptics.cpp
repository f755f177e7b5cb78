#include "platform/plugins/haptics/Haptics.h"

namespace platform::plugins {

namespace {

// Used from the UI thread only.
std::shared_ptr<Haptics> &current()
{
    static std::shared_ptr<Haptics> haptics;
    return haptics;
}

} // namespace

std::shared_ptr<Haptics> Haptics::instance()
{
    return current();
}

void Haptics::setInstance(std::shared_ptr<Haptics> haptics)
{
    current() = std::move(haptics);
}

} // namespace platform::plugins
