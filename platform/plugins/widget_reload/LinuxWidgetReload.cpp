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
    if (const auto error = widgetkit::WidgetReloadClient(_directory).reloadAllTimelines())
        qCDebug(lcWidgetReload).noquote() << "widget reload dropped:" << error->reason;
}

} // namespace platform::plugins
