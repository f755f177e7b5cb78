/*
 * Holds the one installed Appearance in a function-local static shared pointer, without locking:
 * instance() returns a shared copy and setInstance() replaces it.
 */
#include "platform/plugins/appearance/Appearance.h"

namespace platform::plugins {

namespace {

// Used from the UI thread only.
std::shared_ptr<Appearance> &current()
{
    static std::shared_ptr<Appearance> appearance;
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
    current() = std::move(appearance);
}

} // namespace platform::plugins
