#include "platform/desktop/DesktopIdentity.h"

#include "platform/brand/Language.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QTranslator>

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

bool installToolkitTranslations(const QLocale &locale)
{
    // Qt's texts follow Pelzu's language, not the locale itself: a locale Pelzu has no texts
    // for shows English throughout, not a dialog in one language over a page in another.
    const brand::Language language = brand::languageFor(locale);
    if (language == brand::Language::en)
        return false;
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace platform::desktop
