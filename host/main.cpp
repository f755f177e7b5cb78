#include "host/AppDelegate.h"
#include "host/shared/WatchSessionManager.h"
#include "platform/desktop/DesktopIdentity.h"
#include "platform/desktop/ProgramCommandLine.h"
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

const platform::desktop::ProgramDescription program{
    QStringLiteral("Pelzu"),
    QStringLiteral("Wakes and powers the computers on your local network."),
    true,
    {QStringLiteral("PELZU_APP_GROUP_DIR"), QStringLiteral("PELZU_DOCUMENTS_DIR"), QStringLiteral("PELZU_WEBSITE_URL"),
     QStringLiteral("XDG_DATA_HOME"), QStringLiteral("XDG_RUNTIME_DIR"), QStringLiteral("TMPDIR"),
     QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM")},
};

} // namespace

int main(int argc, char *argv[])
{
    platform::posix::raiseOpenFileLimit();
    const auto commandLine = platform::desktop::beginProgram(argc, argv, program);
    if (commandLine.exitStatus)
        return *commandLine.exitStatus;
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pelzu"));
    platform::desktop::applyDesktopIdentity();

    // A link to open is the one argument (the desktop entry runs "Pelzu %u").
    // When Pelzu already runs, it takes the link and this start ends here.
    const std::optional<QString> link = commandLine.link;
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
        // The watch session lives in the same runtime folder: what stops the one stops the other.
        std::fprintf(stderr, "Pelzu: links opened later and the watch cannot reach this Pelzu: %s\n",
                     qPrintable(error->reason));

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
