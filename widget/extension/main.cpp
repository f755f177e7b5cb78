#include "widget/extension/WidgetExtension.h"

#include "platform/posix/OpenFileLimit.h"

#include <QApplication>

#include <cstdio>

// The widget host with the Pelzu widget and its five controls, in a window.
int main(int argc, char *argv[])
{
    platform::posix::raiseOpenFileLimit();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("PelzuWidgetExtension"));

    widget::WidgetExtension::Options options;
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
