#pragma once

#include "platform/plugins/widget_reload/WidgetReload.h"

#include <QString>

namespace platform::plugins {

// Sends "reload all timelines" to the widget host's socket in the user's
// runtime folder. With no widget host running the request is dropped silently:
// the host rebuilds every timeline when it starts anyway. A request the host
// turns away is sent once more a moment later, and logged if it fails again.
class LinuxWidgetReload final : public WidgetReload
{
public:
    // The widget host's usual folder ($XDG_RUNTIME_DIR/pelzu).
    LinuxWidgetReload();
    // `directory` holds the widget host's socket.
    explicit LinuxWidgetReload(QString directory);

    const QString &directory() const { return _directory; }

    void reloadAllTimelines() override;

private:
    QString _directory;
};

} // namespace platform::plugins
