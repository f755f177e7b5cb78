#include "platform/plugins/widget_reload/WidgetReload.h"

namespace platform::plugins {

namespace {

// Used from the UI thread only.
std::shared_ptr<WidgetReload> &current()
{
    static std::shared_ptr<WidgetReload> reload;
    return reload;
}

} // namespace

std::shared_ptr<WidgetReload> WidgetReload::instance()
{
    return current();
}

void WidgetReload::setInstance(std::shared_ptr<WidgetReload> reload)
{
    current() = std::move(reload);
}

} // namespace platform::plugins
