#include "widget/intents/IntentsExtension.h"

#include "platform/plugins/app_group_directory/LinuxAppGroupDirectory.h"
#include "platform/posix/OpenFileLimit.h"

#include <QCoreApplication>

#include <cstdio>
#include <unistd.h>

// The system starts this program when it needs the widget configuration
// intent's device options; it answers each request on standard input.
int main(int argc, char *argv[])
{
    platform::posix::raiseOpenFileLimit();
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("PelzuWidgetIntents"));
    // The device reader finds the database through the installed locator.
    platform::plugins::AppGroupDirectory::setInstance(std::make_shared<platform::plugins::LinuxAppGroupDirectory>());
    // Answers own standard output; the device reader's messages go to standard error.
    std::fflush(stdout);
    std::FILE *answers = fdopen(dup(STDOUT_FILENO), "wb");
    if (!answers || dup2(STDERR_FILENO, STDOUT_FILENO) < 0)
        return 1;
    widget::intents::IntentHandler handler;
    return widget::intents::serveIntentsExtension(STDIN_FILENO, answers, handler);
}
