// PelzuWatch: the watch companion, a small watch-face window that talks to the running
// Pelzu only through the watch session.

#include "watch/PelzuWatchApp.h"
#include "watch/PhoneConnection.h"
#include "watch/WatchTexts.h"

#include "platform/desktop/DesktopIdentity.h"
#include "platform/desktop/ProgramCommandLine.h"
#include "platform/posix/OpenFileLimit.h"
#include "platform/watchconnectivity/WatchSideSession.h"
#include "platform/watchkit/UserDefaults.h"
#include "platform/watchkit/WatchHaptics.h"

#include <QApplication>

// Sets up the process, then builds the watch window on top of the defaults, the watch session and
// the phone connection, and runs the event loop.
int main(int argc, char **argv)
{
    // Runs first, before anything opens files or sockets.
    platform::posix::raiseOpenFileLimit();
    const platform::desktop::ProgramDescription program{
        QStringLiteral("PelzuWatch"),
        QStringLiteral("The watch companion: lists the devices of the running Pelzu and wakes or commands them."),
        false,
        {QStringLiteral("XDG_CONFIG_HOME"), QStringLiteral("XDG_RUNTIME_DIR"), QStringLiteral("TMPDIR"),
         QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM")},
    };
    // When beginProgram hands back an exit status, the process ends with it before any application
    // object or window exists.
    if (const auto exitStatus = platform::desktop::beginProgram(argc, argv, program).exitStatus)
        return *exitStatus;
    // The application object has to exist before its name is set and before any widget is built.
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("PelzuWatch"));
    platform::desktop::applyDesktopIdentity();
    platform::desktop::installToolkitTranslations();

    platform::watchkit::UserDefaults defaults(platform::watchkit::UserDefaults::standardPath());
    platform::watchconnectivity::WatchSideSession session;
    // The language is taken from the default locale as it stands at this point.
    const watch::WatchTexts texts;
    // Each object here is declared after the objects it is given. Locals are destroyed in reverse
    // order, so whatever is passed in outlives the object that uses it.
    watch::PhoneConnection connection(&session, &defaults);
    watch::PelzuWatchApp window(connection, texts, platform::watchkit::WatchHaptics::makeLinux());
    window.show();
    return QApplication::exec();
}
