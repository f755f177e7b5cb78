#include "platform/plugins/widget_reload/LinuxWidgetReload.h"

#include "platform/widgetkit/WidgetReloadClient.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcWidgetReload, "pelzu.plugins.widget_reload")

namespace platform::plugins {

LinuxWidgetReload::LinuxWidgetReload()
    : LinuxWidgetReload(widgetkit::WidgetHostSocket::defaultDirectory())
{
}

LinuxWidgetReload::LinuxWidgetReload(QString directory)
    : _directory(std::move(directory))
{
}

void LinuxWidgetReload::reloadAllTimelines()
{
    // The client never waits for the host, so this is fine on the UI thread.
    widgetkit::WidgetReloadClient(_directory)
        .post(widgetkit::WidgetHostMessage::reloadAllTimelines, [](std::optional<widgetkit::WidgetReloadError> error) {
            if (!error)
                return;
            // No host running is no loss: it reloads everything when it starts.
            if (error->kind == widgetkit::WidgetReloadError::Kind::noWidgetHost)
                qCDebug(lcWidgetReload).noquote() << "widget reload dropped:" << error->reason;
            else
                qCWarning(lcWidgetReload).noquote() << "widget reload failed:" << error->reason;
        });
}

} // namespace platform::plugins
