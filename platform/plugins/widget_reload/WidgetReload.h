#pragma once

#include <memory>

namespace platform::plugins {

// The widget-timeline reload.
class WidgetReload
{
public:
    virtual ~WidgetReload() = default;

    // Asks for every widget timeline to be rebuilt. Returns at once and reports
    // nothing: a request nobody hears is dropped.
    virtual void reloadAllTimelines() = 0;

    // The reload in force: the one the program installed at start-up, null before.
    static std::shared_ptr<WidgetReload> instance();

    // Installs the reload in force; a null pointer leaves none.
    static void setInstance(std::shared_ptr<WidgetReload> reload);
};

} // namespace platform::plugins
