#pragma once

#include "platform/plugins/widget_reload/WidgetReload.h"

namespace testsupport {

// Counts reload requests instead of sending them.
class RecordingWidgetReload final : public platform::plugins::WidgetReload
{
public:
    void reloadAllTimelines() override { ++reloads; }

    int reloads = 0;
};

} // namespace testsupport
