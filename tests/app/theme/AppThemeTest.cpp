/*
 * Pins the values of the light and dark AppTheme. It checks the twelve colour fields, read through
 * member pointers so one loop covers both themes, and the colours and direction of the two header
 * gradients. The gradients are also checked by painting each one into a 100 x 100 image with paint
 * and sampling pixels with near. The last checks are the pad spread and rect mapping of
 * toLinearGradient, and the end colours of the brand gradient.
 */
#include "constants/app-colors.h"
#include "constants/app-theme.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <utility>

namespace {

using app::AppTheme;

// One colour field: its name for SCOPED_TRACE, a pointer to the AppTheme member, and the expected
// ARGB value in each theme.
struct ColourCase
{
    const char *field;
    QColor AppTheme::*member;
    QRgb light;
    QRgb dark;
};

TEST(AppTheme, TheTwelveColoursOfBothThemes)
{
    const ColourCase cases[] = {
        {"textColor", &AppTheme::textColor, 0xFF000000, 0xFFFFFFFF},
        {"buttonBorderColor", &AppTheme::buttonBorderColor, 0xFFD3D2D4, 0xFF3D3A3D},
        {"backgroundColor", &AppTheme::backgroundColor, 0xFFFFFFFF, 0xFF000000},
        {"cardColor", &AppTheme::cardColor, 0xFFFFFFFF, 0xFF171518},
        {"secondaryTextColor", &AppTheme::secondaryTextColor, 0xFF818181, 0xFFFFFFFF},
        {"dividerColor", &AppTheme::dividerColor, 0xFF545454, 0xFFBBBBBB},
        {"buttonColor", &AppTheme::buttonColor, 0xFFFFFFFF, 0xFF171518},
        {"footerColor", &AppTheme::footerColor, 0xFFF0F0F0, 0xFF000000},
        {"inputFillColor", &AppTheme::inputFillColor, 0xFFECECEC, 0xFF3D3A3D},
        {"inputHintColor", &AppTheme::inputHintColor, 0xFF495057, 0xFFFFFFFF},
        {"inputTextColor", &AppTheme::inputTextColor, 0xFF495057, 0xFFFFFFFF},
        {"menuTextColor", &AppTheme::menuTextColor, 0xFF818181, 0xFFFFFFFF},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.field);
        // `.*c.member` picks the same field from each theme; rgba() includes alpha, so each
        // expectation also requires full opacity.
        EXPECT_EQ((app::lightTheme().*c.member).rgba(), c.light);
        EXPECT_EQ((app::darkTheme().*c.member).rgba(), c.dark);
    }
}

// Paints `gradient` over a 100 x 100 image and samples it.
QImage paint(const app::AppGradient &gradient)
{
    // ARGB32 rather than premultiplied, so pixel() returns the painted colour directly; the
    // transparent fill leaves alpha 0 anywhere the gradient does not cover.
    QImage image(100, 100, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // The gradient's begin and end are fractions of the rect, as the clamp test below shows for a
    // 10 x 10 rect at (10, 10).
    painter.fillRect(image.rect(), gradient.toLinearGradient(QRectF(image.rect())));
    return image;
}

// Allows up to 3 per colour channel for interpolation and rounding, but alpha must match exactly.
bool near(QRgb a, QRgb b, int tolerance = 3)
{
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance &&
           qAbs(qBlue(a) - qBlue(b)) <= tolerance && qAlpha(a) == qAlpha(b);
}

TEST(AppTheme, HeaderGradientsOfBothThemes)
{
    const auto &light = app::lightTheme();
    const auto &dark = app::darkTheme();
    // Light runs from the top-left to the bottom-right corner; dark is flat, left to right.
    const struct
    {
        const char *name;
        const app::AppGradient &gradient;
        QRgb from;
        QRgb to;
        QPointF begin;
        QPointF end;
        QPoint first;                        // where `from` is painted in a 100 x 100 square
        QPoint last;                         // ... and `to`
        // For the diagonal light gradients, (99, 0) and (0, 99) lie on the same line x + y = 99
        // and so get the same colour; for the horizontal dark ones, two points with x = 50 do.
        std::pair<QPoint, QPoint> alongside; // two points of the same colour across the run
    } cases[] = {
        {"light primary",
         light.primaryGradient,
         0xFF21A9E4,
         0xFF6152E7,
         {0, 0},
         {1, 1},
         {0, 0},
         {99, 99},
         {{99, 0}, {0, 99}}},
        {"light secondary",
         light.secondaryGradient,
         0xFFC4E4F5,
         0xFFCECCF4,
         {0, 0},
         {1, 1},
         {0, 0},
         {99, 99},
         {{99, 0}, {0, 99}}},
        {"dark primary",
         dark.primaryGradient,
         0xFF171518,
         0xFF171518,
         {0, 0.5},
         {1, 0.5},
         {0, 50},
         {99, 50},
         {{50, 0}, {50, 99}}},
        {"dark secondary",
         dark.secondaryGradient,
         0xFF0B0A0B,
         0xFF0B0A0B,
         {0, 0.5},
         {1, 0.5},
         {0, 50},
         {99, 50},
         {{50, 0}, {50, 99}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // ASSERT so that colors[1] below is never read from a shorter list.
        ASSERT_EQ(c.gradient.colors.size(), 2);
        EXPECT_EQ(c.gradient.colors[0].rgba(), c.from);
        EXPECT_EQ(c.gradient.colors[1].rgba(), c.to);
        EXPECT_EQ(c.gradient.begin, c.begin);
        EXPECT_EQ(c.gradient.end, c.end);
        const QImage image = paint(c.gradient);
        // On failure, prints the sampled pixel in hex beside the expected constant.
        EXPECT_TRUE(near(image.pixel(c.first), c.from)) << std::hex << image.pixel(c.first);
        EXPECT_TRUE(near(image.pixel(c.last), c.to)) << std::hex << image.pixel(c.last);
        EXPECT_TRUE(near(image.pixel(c.alongside.first), image.pixel(c.alongside.second)));
    }
}

TEST(AppTheme, GradientClampsOutsideItsArea)
{
    // Maps the fractional begin {0, 0} and end {1, 1} onto the rect from (10, 10) to (20, 20).
    const auto gradient = app::lightTheme().primaryGradient.toLinearGradient(QRectF(10, 10, 10, 10));
    // PadSpread carries the end colours on past the rect rather than repeating the gradient.
    EXPECT_EQ(gradient.spread(), QGradient::PadSpread);
    EXPECT_EQ(gradient.start(), QPointF(10, 10));
    EXPECT_EQ(gradient.finalStop(), QPointF(20, 20));
}

TEST(AppTheme, BrandGradientIsBlueToPurple)
{
    // The brand gradient runs from the top-left corner in brandBlue to the bottom-right corner in
    // brandPurple.
    const QImage image = paint(app::brandGradient());
    EXPECT_TRUE(near(image.pixel(0, 0), app::colors::brandBlue));
    EXPECT_TRUE(near(image.pixel(99, 99), app::colors::brandPurple));
}

} // namespace
