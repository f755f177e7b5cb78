/*
 * Assembles the widget host. The constructor builds the host from the Pelzu widget bundle, a
 * placement store and a link callback that goes to PelzuLinkOpener, plus a socket server whose
 * reload requests are forwarded to the host. start() restores the placements, starts listening,
 * creates the window over the host and makes it follow the installed appearance. The destructor
 * tears these down in reverse dependency order: window, then server, then host.
 */
#include "widget/extension/WidgetExtension.h"

#include "platform/channels/DeviceDatabaseFile.h"
#include "platform/plugins/app_group_directory/AppGroupDirectory.h"
#include "platform/plugins/appearance/Appearance.h"
#include "widget/views/PelzuWidget.h"

#include <QDir>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcWidgetExtension, "pelzu.widgethost.extension")

namespace widget {

using platform::widgetkit::ColorScheme;

namespace {

// Maps the platform's brightness to the widget kit's color scheme; Light and Dark are the only
// values handled.
ColorScheme schemeOf(platform::plugins::Brightness brightness)
{
    switch (brightness) {
    case platform::plugins::Brightness::Light:
        return ColorScheme::light;
    case platform::plugins::Brightness::Dark:
        return ColorScheme::dark;
    }
    Q_UNREACHABLE();
}

} // namespace

// The container is looked up under the device database's application-group id, so the placements
// sit next to the database. The result is empty when no locator is installed or the locator has no
// container. Example: container "/c" gives "/c/widget-host/placements.json".
QString WidgetExtension::defaultPlacementsPath()
{
    const auto locator = platform::plugins::AppGroupDirectory::instance();
    const auto container =
        locator ? locator->containerDirectory(QString(platform::channels::DeviceDatabaseFile::appGroupId))
                : std::nullopt;
    if (!container)
        return {};
    return QDir(*container).filePath(QStringLiteral("widget-host/placements.json"));
}

// _links is declared before _host, so it is built first, and the host's link callback, which
// captures this, reaches an opener that is already initialised. Using the host as the connection's
// context ties the reload forwarding to the host's lifetime.
WidgetExtension::WidgetExtension(Options options)
    : _links(options.pelzuProgram)
{
    _host = std::make_unique<platform::widgetkit::WidgetHost>(
        PelzuWidgetBundle::body(options.timing), platform::widgetkit::PlacementStore(options.placementsPath),
        [this](const QUrl &url) { _links.open(url); });
    platform::widgetkit::WidgetHostServer::Options serverOptions;
    serverOptions.folder = options.socketFolder;
    _server = std::make_unique<platform::widgetkit::WidgetHostServer>(serverOptions);
    QObject::connect(
        _server.get(), &platform::widgetkit::WidgetHostServer::requestReceived, _host.get(),
        [host = _host.get()](platform::widgetkit::WidgetHostMessage message) { host->requestReload(message); });
}

WidgetExtension::~WidgetExtension()
{
    // The window shows the host's views: gone before the host.
    _window.reset();
    // The server goes before the host, so no request is accepted after the host it feeds is gone.
    _server.reset();
    _host.reset();
}

// _window is created only here, after listening succeeds, so window() is usable only after a
// start() that returned none. If listening fails, the error is returned and no window exists.
std::optional<QString> WidgetExtension::start()
{
    // Restored before listening: a reload accepted by the socket must find the placements it reloads.
    if (const auto complaint = _host->restore())
        qCWarning(lcWidgetExtension).noquote() << *complaint;
    if (const auto error = _server->listen())
        return error;
    _window = std::make_unique<platform::widgetkit::WidgetHostWindow>(*_host);
    // Without an installed appearance the window keeps its light scheme.
    const auto appearance = platform::plugins::Appearance::instance();
    if (!appearance)
        return std::nullopt;
    _window->setColorScheme(schemeOf(appearance->brightness()));
    // The window is the connection's context, so scheme updates stop once the window is destroyed.
    QObject::connect(appearance.get(), &platform::plugins::Appearance::brightnessChanged, _window.get(),
                     [window = _window.get()](platform::plugins::Brightness brightness) {
                         window->setColorScheme(schemeOf(brightness));
                     });
    return std::nullopt;
}

} // namespace widget
