#include "platform/desktop/DesktopIdentity.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

// The windows of every program belong to pelzu.desktop and carry Pelzu's icon in the sizes the
// window system asks for, from the program itself when no icon theme has one.
TEST(DesktopIdentity, NamesTheDesktopEntryAndGivesTheWindowsPelzusIcon)
{
    platform::desktop::applyDesktopIdentity();
    EXPECT_EQ(QGuiApplication::desktopFileName(), QStringLiteral("pelzu"));

    const QIcon icon = QApplication::windowIcon();
    ASSERT_FALSE(icon.isNull());
    for (const int size : {48, 128, 256}) {
        SCOPED_TRACE(size);
        const QImage picture = icon.pixmap(QSize(size, size)).toImage();
        ASSERT_EQ(picture.size(), QSize(size, size));
        // The brand gradient fills the middle of the left edge; the corners are see-through.
        EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0);
        const QRgb edge = picture.pixel(size / 8, size / 2);
        EXPECT_EQ(qAlpha(edge), 255);
        EXPECT_GT(qBlue(edge), qRed(edge) + 60) << std::hex << edge;
    }
}

// Qt's own texts (here the standard Cancel button and the file dialog) take the language of
// Pelzu's texts; a language Pelzu has no texts in leaves them English, as Pelzu's own are.
TEST(DesktopIdentity, QtsOwnTextsFollowPelzusLanguage)
{
    struct Case
    {
        const char *locale;
        bool installed;
        const char *cancel;
        const char *lookIn;
    };
    const Case cases[] = {
        {"de_DE", true, "Abbrechen", "Suchen in:"},
        {"fr_FR", true, "Annuler", "Voir dans :"},
        {"en_US", false, "Cancel", "Look in:"},
        {"es_ES", false, "Cancel", "Look in:"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(platform::desktop::installToolkitTranslations(QLocale(QString::fromLatin1(c.locale))), c.installed)
            << "Qt's translations come from the package qt6-translations-l10n (scripts/bootstrap)";
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString::fromUtf8(c.cancel));
        EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QString::fromUtf8(c.lookIn));
        // Leave no translation behind for the next case.
        for (QTranslator *translator : QCoreApplication::instance()->findChildren<QTranslator *>()) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    }
}

} // namespace
