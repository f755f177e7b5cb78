#include "platform/plugins/analytics/Analytics.h"

#include "platform/plugins/analytics/LinuxAnalytics.h"

namespace platform::plugins {

namespace {

// Used from the UI thread only.
std::shared_ptr<Analytics> &current()
{
    static std::shared_ptr<Analytics> analytics = std::make_shared<LinuxAnalytics>();
    return analytics;
}

} // namespace

std::shared_ptr<Analytics> Analytics::instance()
{
    return current();
}

void Analytics::setInstance(std::shared_ptr<Analytics> analytics)
{
    current() = analytics ? std::move(analytics) : std::make_shared<LinuxAnalytics>();
}

} // namespace platform::plugins
