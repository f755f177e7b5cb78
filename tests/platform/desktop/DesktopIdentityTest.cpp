#include "platform/desktop/DesktopIdentity.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>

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

} // namespace
