#include "host/AppDelegate.h"
#include "host/PlatformPlugins.h"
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
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <QWidget>

#include <chrono>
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

enum class HandOver {
    Done,              // the running instance took the link or the request to show itself
    NoRunningInstance, // this start becomes the running one
    Failed,            // said why on stderr; this start ends without running App
};

// Hands the link, or for a start without one the request to show the window, to the Pelzu
// that already runs.
HandOver handOverToRunningInstance(const std::optional<QString> &link, bool quietly = false)
{
    using platform::plugins::DeepLinkForwarder;
    QString why;
    const auto outcome = link ? DeepLinkForwarder::forward(*link, &why) : DeepLinkForwarder::showRunningInstance(&why);
    switch (outcome) {
    case DeepLinkForwarder::Outcome::Taken:
        return HandOver::Done;
    case DeepLinkForwarder::Outcome::NoRunningInstance:
        return HandOver::NoRunningInstance;
    case DeepLinkForwarder::Outcome::Refused:
        break;
    }
    if (quietly)
        return HandOver::Failed;
    if (link) {
        // Neither handed over nor acted on here: a link refused once is refused everywhere.
        std::fprintf(stderr, "Pelzu: the link was not opened: %s\n", qPrintable(why));
    } else {
        // A Pelzu may run that cannot be told; a second one beside it would write the same database.
        std::fprintf(stderr, "Pelzu: cannot tell whether Pelzu already runs: %s\n", qPrintable(why));
    }
    return HandOver::Failed;
}

// Serves links (and requests to show the window) as the running instance; where another start
// holds that place, it is setting up or serves already, and this start hands over to it, waiting
// a few seconds for it. NoRunningInstance: this start is the running one.
HandOver serveOrHandOver(platform::plugins::DeepLinkServer &server, const std::optional<QString> &link)
{
    const QDeadlineTimer deadline(std::chrono::seconds(10));
    for (;;) {
        const auto error = server.listen();
        if (!error)
            return HandOver::NoRunningInstance;
        if (error->code != platform::plugins::DeepLinkError::Code::AlreadyServed) {
            // The watch session lives in the same runtime folder: what stops the one stops the other.
            std::fprintf(stderr, "Pelzu: links opened later and the watch cannot reach this Pelzu: %s\n",
                         qPrintable(error->reason));
            return HandOver::NoRunningInstance;
        }
        const bool last = deadline.hasExpired();
        const HandOver handOver = handOverToRunningInstance(link, !last);
        if (handOver == HandOver::Done)
            return HandOver::Done;
        if (last) {
            if (handOver == HandOver::NoRunningInstance)
                std::fprintf(stderr, "Pelzu: another Pelzu is starting but does not answer\n");
            return HandOver::Failed;
        }
        QThread::msleep(100);
    }
}

// A start without a link was handed to us: the user wants to see Pelzu.
void bringWindowsToFront()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->windowType() != Qt::Window || !(window->isVisible() || window->isMinimized()))
            continue;
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        window->show();
        window->raise();
        window->activateWindow();
    }
}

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
    platform::desktop::installToolkitTranslations();

    // A link to open is the one argument (the desktop entry runs "Pelzu %u").
    // When Pelzu already runs, it takes the link, or shows its window for a start
    // without one, and this start ends here: two Apps must never write one database.
    const std::optional<QString> link = commandLine.link;
    switch (handOverToRunningInstance(link)) {
    case HandOver::Done:
        return 0;
    case HandOver::Failed:
        return 2;
    case HandOver::NoRunningInstance:
        break;
    }
    auto deepLinks = std::make_shared<platform::plugins::LinuxDeepLinks>(link);
    // Every plugin's Linux implementation, published by the plugin registrant for App.
    host::installLinuxPlugins(deepLinks);
    platform::plugins::DeepLinkServer deepLinkServer;
    QObject::connect(&deepLinkServer, &platform::plugins::DeepLinkServer::linkReceived, &deepLinkServer,
                     [deepLinks](const QString &later) { deepLinks->deliver(later); });
    QObject::connect(&deepLinkServer, &platform::plugins::DeepLinkServer::showWindowRequested, &deepLinkServer,
                     &bringWindowsToFront);
    switch (serveOrHandOver(deepLinkServer, link)) {
    case HandOver::Done:
        return 0;
    case HandOver::Failed:
        return 2;
    case HandOver::NoRunningInstance:
        break;
    }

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
