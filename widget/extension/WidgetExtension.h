#pragma once

#include "platform/widgetkit/host/WidgetHost.h"
#include "platform/widgetkit/host/WidgetHostServer.h"
#include "platform/widgetkit/host/WidgetHostWindow.h"
#include "widget/AwakeCheck.h"
#include "widget/extension/PelzuLinkOpener.h"

#include <QString>

#include <memory>
#include <optional>

namespace widget {

// PelzuWidgetExtension as it runs: the widget host with the extension's bundle,
// its placements in the application group's container, its reload socket and
// its window, following the system's appearance.
class WidgetExtension
{
public:
    struct Options
    {
        QString placementsPath = defaultPlacementsPath();
        QString socketFolder = platform::widgetkit::WidgetHostSocket::defaultDirectory();
        QString pelzuProgram = PelzuLinkOpener::defaultProgram();
        AwakeCheckTiming timing;
    };

    // "<container>/widget-host/placements.json"; empty without a container.
    static QString defaultPlacementsPath();

    explicit WidgetExtension(Options options);
    ~WidgetExtension();

    // Listens for reloads, restores the placements and starts their timelines.
    // The reason when the host cannot run (another one serves the socket, ...).
    std::optional<QString> start();

    platform::widgetkit::WidgetHost &host() { return *_host; }
    platform::widgetkit::WidgetHostWindow &window() { return *_window; }
    platform::widgetkit::WidgetHostServer &server() { return *_server; }

private:
    PelzuLinkOpener _links;
    std::unique_ptr<platform::widgetkit::WidgetHost> _host;
    std::unique_ptr<platform::widgetkit::WidgetHostServer> _server;
    std::unique_ptr<platform::widgetkit::WidgetHostWindow> _window;
};

} // namespace widget
