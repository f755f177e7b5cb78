#include "platform/plugins/haptics/Haptics.h"

#include "platform/plugins/haptics/LinuxHaptics.h"

namespace platform::plugins {

namespace {

// Used from the UI thread only.
std::shared_ptr<Haptics> &current()
{
    static std::shared_ptr<Haptics> haptics = std::make_shared<LinuxHaptics>();
    return haptics;
}

} // namespace

std::shared_ptr<Haptics> Haptics::instance()
{
    return current();
}

void Haptics::setInstance(std::shared_ptr<Haptics> haptics)
{
    current() = haptics ? std::move(haptics) : std::make_shared<LinuxHaptics>();
}

} // namespace platform::plugins
