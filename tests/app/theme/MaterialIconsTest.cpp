/*
 * Checks the Material icon table from materialIcons(), the icon font, the placement by
 * paintMaterialIcon, and the Chinese fallback of textFont. inkOf draws text in white on a
 * transparent canvas and returns the bounding box of the pixels with alpha above 64. That is
 * enough to tell a single square icon glyph from a run of letters.
 */
#include "widgets/app-fonts.h"
#include "widgets/material-icons.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QSet>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace {

// The ink of `text` drawn in `font`: its bounding box on a transparent canvas.
QRect inkOf(const QString &text, const QFont &font)
{
    // 800 px is wide enough for a long name drawn as letters, and the baseline at y = 150 leaves
    // room above for a 96 px glyph.
    QImage image(800, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QPointF(20, 150), text);
    }
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The threshold of 64 ignores faint antialiasing fringes.
            if (qAlpha(image.pixel(x, y)) > 64)
                ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

TEST(MaterialIcons, EveryCodePointHasANameOfItsOwn)
{
    QSet<char32_t> codePoints;
    for (const auto &icon : app::materialIcons()) {
        // Checks before inserting, so a duplicate code point fails here.
        EXPECT_FALSE(codePoints.contains(icon.codePoint)) << std::hex << quint32(icon.codePoint);
        codePoints.insert(icon.codePoint);
        // The name lookup by code point must return the table's own name for that entry.
        EXPECT_EQ(app::materialIconName(icon.codePoint), QString::fromLatin1(icon.name));
        EXPECT_FALSE(QString::fromLatin1(icon.role).isEmpty());
    }
    // The screens' code points, including those above the basic plane.
    for (const char32_t codePoint : {app::icons::power, app::icons::done, app::icons::clear, app::icons::scan,
                                     app::icons::networkInfo, app::icons::folder, app::icons::guide, app::icons::vpn})
        EXPECT_FALSE(app::materialIconName(codePoint).isEmpty()) << std::hex << quint32(codePoint);
    EXPECT_EQ(app::materialIconName(app::icons::power), QStringLiteral("power_settings_new"));
    // An unknown code point gives an empty name.
    EXPECT_TRUE(app::materialIconName(0xE000).isEmpty());
}

TEST(MaterialIcons, EveryNameDrawsOneSquareGlyph)
{
    const QFont font = app::iconFont(96);
    // QFontInfo reports the family actually matched, so this fails when the icon font did not load
    // and a substitute was used.
    ASSERT_EQ(QFontInfo(font).family(), QStringLiteral("Material Icons"));
    // A name the font does not know comes out as a run of letters (or nothing): the check below must see that.
    const QRect letters = inkOf(QStringLiteral("no_such_icon_here"), font);
    // Makes sure the square checks below can detect a name the font does not know: such a name
    // draws nothing, or ink more than twice as wide as it is tall.
    EXPECT_TRUE(letters.isEmpty() || letters.width() > 2 * letters.height())
        << letters.width() << "x" << letters.height();

    for (const auto &icon : app::materialIcons()) {
        SCOPED_TRACE(icon.name);
        const QRect ink = inkOf(QString::fromLatin1(icon.name), font);
        ASSERT_FALSE(ink.isEmpty());
        // One glyph inside the 96-pixel icon square, not a word.
        EXPECT_LE(ink.width(), 96);
        EXPECT_LE(ink.height(), 96);
        // At least 24 px on the longer side, so a dot or fragment does not pass as an icon.
        EXPECT_GE(qMax(ink.width(), ink.height()), 24);
        // The whole name advances about 96 px, one em of the 96 px font, as a single glyph would.
        EXPECT_NEAR(QFontMetricsF(font).horizontalAdvance(QString::fromLatin1(icon.name)), 96.0, 1.0);
    }
}

TEST(MaterialIcons, PaintCentresTheIconInItsBox)
{
    // A 60 x 60 canvas with a 40 x 40 icon box at (10, 10), whose centre is (30, 30).
    QImage image(60, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        app::paintMaterialIcon(painter, QRectF(10, 10, 40, 40), app::icons::menu, Qt::red);
    }
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 64) {
                ink |= QRect(x, y, 1, 1);
                // Red ink with no green means the glyph was painted in the requested colour.
                EXPECT_GT(qRed(image.pixel(x, y)), 0);
                EXPECT_EQ(qGreen(image.pixel(x, y)), 0);
            }
    ASSERT_FALSE(ink.isEmpty());
    // No ink falls outside the given box.
    EXPECT_TRUE(QRect(10, 10, 40, 40).contains(ink));
    EXPECT_NEAR(ink.center().x(), 30, 2);
    EXPECT_NEAR(ink.center().y(), 30, 2);
}

TEST(AppFonts, TextFontIsRobotoWithAChineseFallback)
{
    const QFont font = app::textFont(14);
    EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("Roboto"));
    EXPECT_EQ(font.pixelSize(), 14);
    // Chinese characters come from the CJK font, Latin ones from Roboto.
    QTextLayout layout(QStringLiteral("Wake 唤醒"), font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList families;
    for (const QGlyphRun &run : layout.glyphRuns())
        families.append(run.rawFont().familyName());
    EXPECT_TRUE(families.contains(QStringLiteral("Roboto"))) << families.join(u',').toStdString();
    EXPECT_TRUE(families.contains(QStringLiteral("Noto Sans CJK SC"))) << families.join(u',').toStdString();
    // The requested weight is kept on the font.
    EXPECT_EQ(app::textFont(12, QFont::Thin).weight(), QFont::Thin);
}

} // namespace
