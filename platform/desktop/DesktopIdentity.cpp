#include "platform/desktop/DesktopIdentity.h"

#include <QApplication>
#include <QGuiApplication>

namespace platform::desktop {

QIcon applicationIcon()
{
    QIcon builtIn;
    for (const int size : {48, 128, 256})
        builtIn.addFile(QStringLiteral(":/pelzu/icons/%1x%1/pelzu.png").arg(size), QSize(size, size));
    return QIcon::fromTheme(QLatin1String(desktopFileName), builtIn);
}

void applyDesktopIdentity()
{
    QGuiApplication::setDesktopFileName(QLatin1String(desktopFileName));
    QApplication::setWindowIcon(applicationIcon());
}

} // namespace platform::desktop
