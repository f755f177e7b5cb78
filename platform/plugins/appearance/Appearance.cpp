#include "platform/plugins/appearance/Appearance.h"

#include "platform/plugins/appearance/LinuxAppearance.h"

namespace platform::plugins {

namespace {

// Used from the UI thread only.
std::shared_ptr<Appearance> &current()
{
    static std::shared_ptr<Appearance> appearance = std::make_shared<LinuxAppearance>();
    return appearance;
}

} // namespace

Appearance::~Appearance() = default;

std::shared_ptr<Appearance> Appearance::instance()
{
    return current();
}

void Appearance::setInstance(std::shared_ptr<Appearance> appearance)
{
    current() = appearance ? std::move(appearance) : std::make_shared<LinuxAppearance>();
}

} // namespace platform::plugins
