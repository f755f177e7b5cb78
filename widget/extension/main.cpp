/*
 * Entry point of the widget host. It raises the open-file limit and lets the shared desktop
 * prologue end the program early with a status. It then creates the Qt application and installs
 * the Linux application-group locator and appearance. Finally it builds and starts
 * WidgetExtension, shows its window and runs the event loop. It exits with 1 when there is no
 * container or reloads cannot be served.
 */
#include "widget/extension/WidgetExtension.h"

#include "platform/desktop/DesktopIdentity.h"
#include "platform/desktop/ProgramCommandLine.h"
#include "platform/plugins/app_group_directory/LinuxAppGroupDirectory.h"
#include "platform/plugins/appearance/LinuxAppearance.h"
#include "platform/posix/OpenFileLimit.h"

#include <QApplication>

#include <cstdio>

// The widget host with the Pelzu widget and its five controls, in a window.
int main(int argc, char *argv[])
{
    platform::posix::raiseOpenFileLimit();
    const platform::desktop::ProgramDescription program{
        QStringLiteral("PelzuWidgetExtension"),
        QStringLiteral("The widget host: shows the Pelzu widgets and controls you place, in a window."),
        false,
        {QStringLiteral("PELZU_APP_GROUP_DIR"), QStringLiteral("XDG_DATA_HOME"), QStringLiteral("XDG_RUNTIME_DIR"),
         QStringLiteral("TMPDIR"), QStringLiteral("QT_LOGGING_RULES"),
         QStringLiteral("DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM")},
    };
    // When beginProgram returns an exit status, the program ends with it before any Qt application
    // exists.
    if (const auto exitStatus = platform::desktop::beginProgram(argc, argv, program).exitStatus)
        return *exitStatus;
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("PelzuWidgetExtension"));
    platform::desktop::applyDesktopIdentity();
    platform::desktop::installToolkitTranslations();
    // The widgets read the database through the installed locator and follow the installed appearance.
    platform::plugins::AppGroupDirectory::setInstance(std::make_shared<platform::plugins::LinuxAppGroupDirectory>());
    platform::plugins::Appearance::setInstance(std::make_shared<platform::plugins::LinuxAppearance>());

    widget::WidgetExtension::Options options;
    // An empty path means the locator found no container, so the placements would have nowhere to
    // go.
    if (options.placementsPath.isEmpty()) {
        std::fprintf(stderr, "PelzuWidgetExtension: no application-group container (no home folder?)\n");
        return 1;
    }
    widget::WidgetExtension extension(options);
    if (const auto error = extension.start()) {
        std::fprintf(stderr, "PelzuWidgetExtension: cannot serve widget reloads: %s\n", qPrintable(*error));
        return 1;
    }
    extension.window().show();
    return QApplication::exec();
}
