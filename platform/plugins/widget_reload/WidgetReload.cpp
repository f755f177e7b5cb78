#include "platform/plugins/widget_reload/WidgetReload.h"

#include "platform/plugins/widget_reload/LinuxWidgetReload.h"

namespace platform::plugins {

namespace {

// Used from the UI thread only.
std::shared_ptr<WidgetReload> &current()
{
    static std::shared_ptr<WidgetReload> reload = std::make_shared<LinuxWidgetReload>();
    return reload;
}

} // namespace

std::shared_ptr<WidgetReload> WidgetReload::instance()
{
    return current();
}

void WidgetReload::setInstance(std::shared_ptr<WidgetReload> reload)
{
    current() = reload ? std::move(reload) : std::make_shared<LinuxWidgetReload>();
}

} // namespace platform::plugins
