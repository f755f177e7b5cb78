#include "platform/plugins/analytics/CrashReporting.h"

namespace platform::plugins {

namespace {

// Used from the UI thread only.
std::shared_ptr<CrashReporting> &current()
{
    static std::shared_ptr<CrashReporting> reporting;
    return reporting;
}

} // namespace

std::shared_ptr<CrashReporting> CrashReporting::instance()
{
    return current();
}

void CrashReporting::setInstance(std::shared_ptr<CrashReporting> reporting)
{
    current() = std::move(reporting);
}

} // namespace platform::plugins
