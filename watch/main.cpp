// PelzuWatch: the watch companion, a small watch-face window that talks to the running
// Pelzu only through the watch session.

#include "watch/PelzuWatchApp.h"
#include "watch/PhoneConnection.h"
#include "watch/WatchTexts.h"

#include "platform/posix/OpenFileLimit.h"
#include "platform/watchconnectivity/WatchSideSession.h"
#include "platform/watchkit/UserDefaults.h"
#include "platform/watchkit/WatchHaptics.h"

#include <QApplication>

int main(int argc, char **argv)
{
    platform::posix::raiseOpenFileLimit();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("PelzuWatch"));

    platform::watchkit::UserDefaults defaults(platform::watchkit::UserDefaults::standardPath());
    platform::watchconnectivity::WatchSideSession session;
    const watch::WatchTexts texts;
    watch::PhoneConnection connection(&session, &defaults);
    watch::PelzuWatchApp window(connection, texts, platform::watchkit::WatchHaptics::makeLinux());
    window.show();
    return QApplication::exec();
}
