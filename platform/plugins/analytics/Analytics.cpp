#include "platform/plugins/analytics/Analytics.h"

namespace platform::plugins {

namespace {

// Used from the UI thread only.
std::shared_ptr<Analytics> &current()
{
    static std::shared_ptr<Analytics> analytics;
    return analytics;
}

} // namespace

std::shared_ptr<Analytics> Analytics::instance()
{
    return current();
}

void Analytics::setInstance(std::shared_ptr<Analytics> analytics)
{
    current() = std::move(analytics);
}

} // namespace platform::plugins
