#include "host/AppDelegate.h"
#include "host/shared/WatchSessionManager.h"
#include "platform/engine/Engine.h"
#include "platform/plugins/deep_links/DeepLinkForwarder.h"
#include "platform/plugins/deep_links/DeepLinkServer.h"
#include "platform/plugins/deep_links/LinuxDeepLinks.h"
#include "platform/posix/OpenFileLimit.h"
#include "platform/watchconnectivity/PhoneSideSession.h"
#include "platform/widgetkit/WidgetReloadClient.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

// App sits next to the executable, as in an application bundle.
QString appLibraryPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("libApp.so"));
}

host::AppDelegate::Services services()
{
    return {
        [] {
            // Made here, at launch, and kept by the application object for the whole run.
            host::WatchSessionManager &manager = host::WatchSessionManager::shared();
            if (platform::watchconnectivity::PhoneSideSession::isSupported())
                manager.activateSession();
        },
        [] { host::WatchSessionManager::shared().syncDevices(); },
        platform::widgetkit::WidgetReloadClient(),
    };
}

// Whether Qt can show a window here at all; without this check a start with
// no display ends in Qt's own abort.
bool hasDisplay()
{
    const auto set = [](const char *name) { return !qEnvironmentVariableIsEmpty(name); };
    return set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY");
}

} // namespace

int main(int argc, char *argv[])
{
    platform::posix::raiseOpenFileLimit();
    if (!hasDisplay()) {
        std::fprintf(stderr, "Pelzu: no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
                             "Start it from a desktop session, under xvfb-run, or with QT_QPA_PLATFORM=offscreen.\n");
        return 1;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pelzu"));

    // A link to open is the first argument (the desktop entry runs "Pelzu %u").
    // When Pelzu already runs, it takes the link and this start ends here.
    const QString argument = QApplication::arguments().value(1);
    const std::optional<QString> link = argument.isEmpty() ? std::nullopt : std::optional<QString>(argument);
    if (link) {
        using platform::plugins::DeepLinkForwarder;
        QString why;
        switch (DeepLinkForwarder::forward(*link, &why)) {
        case DeepLinkForwarder::Outcome::Taken:
            return 0;
        case DeepLinkForwarder::Outcome::NoRunningInstance:
            break;
        case DeepLinkForwarder::Outcome::Refused:
            // Neither handed over nor acted on here: a link refused once is refused everywhere.
            std::fprintf(stderr, "Pelzu: the link was not opened: %s\n", qPrintable(why));
            return 2;
        }
    }
    auto deepLinks = std::make_shared<platform::plugins::LinuxDeepLinks>(link);
    platform::plugins::DeepLinks::setInstance(deepLinks); // published by the plugin registrant
    platform::plugins::DeepLinkServer deepLinkServer;
    QObject::connect(&deepLinkServer, &platform::plugins::DeepLinkServer::linkReceived, &deepLinkServer,
                     [deepLinks](const QString &later) { deepLinks->deliver(later); });
    if (const auto error = deepLinkServer.listen())
        std::fprintf(stderr, "Pelzu: links opened later will not reach this instance: %s\n", qPrintable(error->reason));

    host::AppDelegate delegate(services());
    // App keeps using the engine until the event loop ends.
    platform::engine::Engine engine;
    const QString library = appLibraryPath();
    if (!QFileInfo(library).isFile()) {
        std::fprintf(stderr, "Pelzu: cannot start the application library %s: no such file\n", qPrintable(library));
        return 1;
    }
    if (const auto error = delegate.didFinishLaunching(engine, library)) {
        std::fprintf(stderr, "Pelzu: cannot start the application library %s: %s\n", qPrintable(library),
                     qPrintable(error->reason));
        return 1;
    }
    return QApplication::exec();
}
