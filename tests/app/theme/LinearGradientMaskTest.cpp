/*
 * Tests LinearGradientMask, which multiplies what its child paints by a linear gradient. The tests
 * cover the static masked() on images, painting through the widget with a white Swatch as its
 * child, and recolouring with setColors. A shown window checks that a child's update repaints the
 * mask a bounded number of times. Swatch paints one colour as a fill or an icon, and PaintCounter
 * counts Paint events through an event filter. renderOf renders a widget alone on a transparent
 * image, so alpha reflects only what is painted. distance and near compare colours by their summed
 * channel differences.
 */
#include "constants/app-colors.h"
#include "support/EventLoop.h"
#include "widgets/linear-gradient-mask.widget.h"
#include "widgets/material-icons.h"

#include <QPainter>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using app::LinearGradientMask;

// The default brand stops used by most tests, blue first.
const QList<QColor> blueToPurple{QColor::fromRgba(app::colors::brandBlue), QColor::fromRgba(app::colors::brandPurple)};

// Fills itself, or draws an icon, in one colour.
class Swatch final : public QWidget
{
public:
    // An icon of 0 means a plain fill; the fixed 90 x 90 size matches the masks the tests build.
    explicit Swatch(QColor color, char32_t icon = 0)
        : _color(color)
        , _icon(icon)
    {
        setFixedSize(90, 90);
    }

    // update() only schedules a repaint, which is what the child-update test relies on to reach
    // the mask.
    void setColor(QColor color)
    {
        _color = color;
        update();
    }

    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        ++paints;
        QPainter painter(this);
        if (_icon)
            app::paintMaterialIcon(painter, rect(), _icon, _color);
        else
            painter.fillRect(rect(), _color);
    }

private:
    QColor _color;
    char32_t _icon;
};

// Counts the paint events a widget receives.
class PaintCounter final : public QObject
{
public:
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        // Returning false lets the event pass on, so the widget still paints while being counted.
        return false;
    }
};

// The widget alone on a transparent canvas, without any window background.
QImage renderOf(QWidget &widget)
{
    // Renders in premultiplied format, then converts to ARGB32 so pixel() returns unpremultiplied
    // values comparable with qRgb constants.
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // An empty QRegion renders the whole widget; DrawChildren without DrawWindowBackground keeps
    // any window background out of the image.
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Summed RGB difference with alpha ignored; (10, 20, 30) against (13, 18, 30) gives 3 + 2 + 0 = 5.
int distance(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
}

bool near(QRgb a, QRgb b)
{
    // A total of 9, about 3 per channel, with alpha matched exactly.
    return distance(a, b) <= 9 && qAlpha(a) == qAlpha(b);
}

TEST(LinearGradientMask, MultipliesColourAndAlpha)
{
    // The source is opaque white except for three marked pixels: fully transparent at (50, 50),
    // half-transparent white at (60, 60) stored premultiplied, and opaque black at (40, 40).
    QImage source(100, 100, QImage::Format_ARGB32_Premultiplied);
    source.fill(Qt::white);
    source.setPixel(50, 50, qRgba(0, 0, 0, 0));
    source.setPixel(60, 60, qPremultiply(qRgba(255, 255, 255, 128)));
    source.setPixel(40, 40, qRgb(0, 0, 0));

    const QImage result = LinearGradientMask::masked(source, blueToPurple).convertToFormat(QImage::Format_ARGB32);

    // White source pixels take the gradient's colour, so the corners show its two ends.
    EXPECT_TRUE(near(result.pixel(0, 0), app::colors::brandBlue)) << std::hex << result.pixel(0, 0);
    EXPECT_TRUE(near(result.pixel(99, 99), app::colors::brandPurple)) << std::hex << result.pixel(99, 99);
    EXPECT_EQ(qAlpha(result.pixel(50, 50)), 0);
    // Source alpha carries through, within 1 for rounding.
    EXPECT_NEAR(qAlpha(result.pixel(60, 60)), 128, 1);
    EXPECT_EQ(result.pixel(40, 40), qRgb(0, 0, 0)); // black stays black
}

// One-colour gradients over one-colour sources: each channel and the alpha are the products.
TEST(LinearGradientMask, EachChannelIsTheProductOfSourceAndGradient)
{
    // Source and expected values are given unpremultiplied and are premultiplied only for the
    // fill.
    struct Case
    {
        const char *name;
        QRgb source; // unpremultiplied
        QColor gradient;
        QRgb expected; // unpremultiplied
    };
    const Case cases[] = {
        {"opaque colour", qRgb(200, 100, 50), QColor(128, 255, 0), qRgb(100, 100, 0)},
        {"white under a translucent gradient", qRgb(255, 255, 255), QColor(0x21, 0xA9, 0xE4, 128),
         qRgba(0x21, 0xA9, 0xE4, 128)},
        {"opaque colour under a translucent gradient", qRgb(255, 128, 0), QColor(255, 255, 255, 64),
         qRgba(255, 128, 0, 64)},
        {"half-transparent white", qRgba(255, 255, 255, 128), QColor(0x61, 0x52, 0xE7), qRgba(0x61, 0x52, 0xE7, 128)},
        {"transparent", qRgba(0, 0, 0, 0), QColor(0x61, 0x52, 0xE7), qRgba(0, 0, 0, 0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QImage source(8, 8, QImage::Format_ARGB32_Premultiplied);
        source.fill(qPremultiply(c.source));
        const QImage result =
            LinearGradientMask::masked(source, {c.gradient, c.gradient}).convertToFormat(QImage::Format_ARGB32);
        const QRgb got = result.pixel(4, 4);
        EXPECT_NEAR(qAlpha(got), qAlpha(c.expected), 2) << std::hex << got;
        // A fully transparent pixel has no meaningful colour once unpremultiplied, so only its
        // alpha is checked.
        if (qAlpha(c.expected) > 0) {
            EXPECT_LE(distance(got, c.expected), 9) << std::hex << got;
        }
    }
}

TEST(LinearGradientMask, PaintsAWhiteChildWithTheGradient)
{
    LinearGradientMask mask(new Swatch(Qt::white), blueToPurple);
    // The same 90 x 90 as the swatch, so the gradient spans the child exactly.
    mask.resize(90, 90);
    const QImage image = renderOf(mask);
    ASSERT_EQ(image.size(), QSize(90, 90));
    EXPECT_TRUE(near(image.pixel(0, 0), app::colors::brandBlue)) << std::hex << image.pixel(0, 0);
    EXPECT_TRUE(near(image.pixel(89, 89), app::colors::brandPurple)) << std::hex << image.pixel(89, 89);

    // New colours repaint the same child.
    mask.setColors({QColor::fromRgba(app::colors::errorRed), QColor::fromRgba(app::colors::warningYellow)});
    const QImage recoloured = renderOf(mask);
    EXPECT_TRUE(near(recoloured.pixel(0, 0), app::colors::errorRed));
    EXPECT_TRUE(near(recoloured.pixel(89, 89), app::colors::warningYellow));
}

TEST(LinearGradientMask, APowerIconIsBlueAtItsTopLeftAndPurpleAtItsBottomRight)
{
    // The power glyph in white on a transparent ground, so the mask alone decides the colour of
    // the glyph pixels.
    LinearGradientMask mask(new Swatch(Qt::white, app::icons::power), blueToPurple);
    mask.resize(90, 90);
    const QImage image = renderOf(mask);

    // The opaque glyph pixels nearest the two corners.
    std::optional<QPoint> first;
    std::optional<QPoint> last;
    int opaque = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Only fully opaque pixels count; antialiased edges are blended with transparency.
            if (qAlpha(image.pixel(x, y)) != 255)
                continue;
            ++opaque;
            // Every glyph pixel must have been recoloured, meaning more than 100 away from the
            // white the swatch drew.
            EXPECT_GT(distance(image.pixel(x, y), qRgb(255, 255, 255)), 100) << "white left at " << x << "," << y;
            // The smallest x + y is nearest the top-left corner and the largest is nearest the
            // bottom-right; strict comparisons keep the first pixel found on ties.
            if (!first || x + y < first->x() + first->y())
                first = QPoint(x, y);
            if (!last || x + y > last->x() + last->y())
                last = QPoint(x, y);
        }
    }
    // Stops before *first is dereferenced when nothing was drawn; more than 500 opaque pixels
    // rules out stray specks.
    ASSERT_GT(opaque, 500) << "no glyph drawn";
    const QRgb topLeft = image.pixel(*first);
    const QRgb bottomRight = image.pixel(*last);
    // Compares relative distances, because the glyph's outermost pixels sit inside the square,
    // where the gradient lies between its end colours.
    EXPECT_LT(distance(topLeft, app::colors::brandBlue), distance(topLeft, app::colors::brandPurple));
    EXPECT_LT(distance(bottomRight, app::colors::brandPurple), distance(bottomRight, app::colors::brandBlue));
    // Outside the glyph nothing is painted.
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
}

TEST(LinearGradientMask, AChildsUpdateRepaintsTheMaskOnly)
{
    // A real shown window, so paint events arrive through the event loop rather than through
    // render().
    QWidget window;
    auto *swatch = new Swatch(Qt::gray);
    auto *mask = new LinearGradientMask(swatch, blueToPurple, &window);
    mask->setGeometry(10, 10, 90, 90);
    window.resize(110, 110);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    PaintCounter counter;
    // The filter is installed after the window is exposed, and 50 ms of running lets the first
    // paints settle, so `before` counts only those.
    mask->installEventFilter(&counter);
    testsupport::runFor(50ms);
    const int before = counter.count;

    swatch->setColor(Qt::white);
    // The child's update must lead to at least one mask paint within 2 s.
    ASSERT_TRUE(testsupport::runUntil([&] { return counter.count > before; }, 2s));
    testsupport::runFor(200ms);
    // 200 ms later, more than two extra paints would mean the mask keeps scheduling its own
    // repaints.
    EXPECT_LE(counter.count, before + 2) << "the mask keeps repainting itself";

    // What reached the window: the white child through the gradient, never the child alone.
    const QImage shown = window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(shown.isNull());
    // grabWindow works in device pixels, so logical points are scaled; the mask spans (10, 10) to
    // (99, 99) in the window.
    const qreal ratio = shown.devicePixelRatio();
    EXPECT_TRUE(near(shown.pixel(QPoint(10, 10) * ratio), app::colors::brandBlue)) << std::hex << shown.pixel(10, 10);
    EXPECT_TRUE(near(shown.pixel(QPoint(99, 99) * ratio), app::colors::brandPurple)) << std::hex << shown.pixel(99, 99);
}

} // namespace
