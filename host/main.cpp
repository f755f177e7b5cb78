#include "host/AppDelegate.h"
#include "host/shared/WatchSessionManager.h"
#include "platform/engine/Engine.h"
#include "platform/watchconnectivity/PhoneSideSession.h"
#include "platform/widgetkit/WidgetReloadClient.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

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

} // namespace

// Arguments after the program name (a deep link to open) are not read here.
int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pelzu"));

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
