/*
 * Tests the widget entry view in two ways: as pictures and as something to tap. render() draws it
 * to an image for a family, colour scheme and rendering mode. The tests compare these images with
 * stored references, or probe single pixels at positions taken from DeviceLayout::compute, so the
 * checks hold only while drawing and layout agree. The other tests send synthetic mouse events and
 * watch the openUrlRequested and runIntentRequested signals, the press animation under a test
 * AnimationDriver, and the accessible children. near, extentOf and over do the colour arithmetic
 * the pixel probes need.
 */
#include "widget/PelzuWidgetProvider.h"
#include "widget/PowerCommandIntent.h"
#include "widget/WakeOnLanIntent.h"
#include "widget/WidgetStrings.h"
#include "widget/views/PelzuWidgetEntryView.h"
#include "widget/views/WidgetLayout.h"
#include "widget/views/WidgetPalette.h"

#include "support/AnimationDriver.h"
#include "support/LookTest.h"

#include <QAccessible>
#include <QDir>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace widget;
using platform::widgetkit::ColorScheme;
using platform::widgetkit::WidgetEnvironment;
using platform::widgetkit::WidgetFamily;
using platform::widgetkit::WidgetRenderingMode;
using Target = PelzuWidgetEntryView::Target;

namespace {

constexpr WidgetFamily small = WidgetFamily::systemSmall;
constexpr WidgetFamily medium = WidgetFamily::systemMedium;

// Starts from the provider's sample device and overrides only the id, the name and the awake
// state. The entry is dated now.
PelzuWidgetEntry deviceEntry(qint64 id, const QString &name, bool awake)
{
    WidgetDevice device = PelzuWidgetProvider::sampleDevice();
    device.device.id = id;
    device.device.name = name;
    device.isAwake = awake;
    return {QDateTime::currentDateTime(), device};
}

// An entry with no device, which puts the view in its no-device state.
const PelzuWidgetEntry noDevice{QDateTime::currentDateTime(), std::nullopt};

struct Shot
{
    QImage image;
    const WidgetPalette &palette;
};

// Draws the view at one pixel per point and keeps the picture for a person to look at.
QImage render(const std::optional<PelzuWidgetEntry> &entry, WidgetEnvironment environment, const QString &name)
{
    PelzuWidgetEntryView view;
    view.setEnvironment(environment);
    // Without an entry only the environment is set, which the accent test uses to capture the bare
    // background.
    if (entry)
        view.setEntry(*entry);
    // Converting to ARGB32 makes pixel() return comparable QRgb values whatever format grab()
    // produced.
    QImage image = view.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    testsupport::saveScreenshot(image, QStringLiteral("widget"), name);
    return image;
}

// Compares per channel and ignores alpha. For example, (100,200,50) against (104,195,50) passes at
// the default tolerance of 6, while a tolerance of 0 demands an exact match.
bool near(QRgb a, QColor b, int tolerance = 6)
{
    return qAbs(qRed(a) - b.red()) <= tolerance && qAbs(qGreen(a) - b.green()) <= tolerance &&
           qAbs(qBlue(a) - b.blue()) <= tolerance;
}

// The box around every pixel of `colour` inside `area`.
QRect extentOf(const QImage &image, const QColor &colour, const QRect &area, int tolerance = 6)
{
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (near(image.pixel(x, y), colour, tolerance))
                box |= QRect(x, y, 1, 1);
    return box;
}

// Composites a translucent colour over an opaque pixel, each channel being top·a + bottom·(1−a).
// For example, white at 0.12 over a grey of 32 gives 255·0.12 + 32·0.88 ≈ 58.8.
QColor over(const QColor &top, QRgb bottom)
{
    const qreal a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + qRed(bottom) / 255.0 * (1 - a)),
                            float(top.greenF() * a + qGreen(bottom) / 255.0 * (1 - a)),
                            float(top.blueF() * a + qBlue(bottom) / 255.0 * (1 - a)));
}

// Three looks times two families times three entries give 18 pictures, each compared with its
// reference. The long name checks that text that cannot fit still draws as stored.
TEST(EntryViewLook, ScreenshotsInEveryFamilyAndLook)
{
    // The references hold the English texts.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const struct
    {
        const char *name;
        ColorScheme scheme;
        WidgetRenderingMode mode;
    } looks[] = {{"light", ColorScheme::light, WidgetRenderingMode::fullColor},
                 {"dark", ColorScheme::dark, WidgetRenderingMode::fullColor},
                 {"accented", ColorScheme::dark, WidgetRenderingMode::accented}};
    for (const auto &look : looks) {
        for (const WidgetFamily family : {small, medium}) {
            // Gives suffixes such as "small-light" or "medium-accented", which name both the saved
            // picture and its reference.
            const QString suffix = QStringLiteral("%1-%2").arg(family == small ? "small" : "medium", look.name);
            const WidgetEnvironment environment{family, look.scheme, look.mode};
            const QImage awake = render(deviceEntry(42, "Home PC", true), environment, "awake-" + suffix);
            const QImage asleep = render(deviceEntry(7, "A rather long device name that cannot fit", false),
                                         environment, "asleep-" + suffix);
            const QImage none = render(noDevice, environment, "no-device-" + suffix);
            // Compared with the committed references in tests/widget/views/references.
            EXPECT_TRUE(testsupport::matchesReference(awake, QStringLiteral("widget/views"), "awake-" + suffix));
            EXPECT_TRUE(testsupport::matchesReference(asleep, QStringLiteral("widget/views"), "asleep-" + suffix));
            EXPECT_TRUE(testsupport::matchesReference(none, QStringLiteral("widget/views"), "no-device-" + suffix));
            // The picture's size equals the family's widget size, which is what drawing at one
            // pixel per point means.
            EXPECT_EQ(awake.size(), platform::widgetkit::widgetSize(family).toSize());
            EXPECT_NE(awake, asleep);
            EXPECT_NE(awake, none);
        }
    }
}

TEST(EntryViewLook, MediumColumnIs152WideWithTheGridBesideIt)
{
    const auto &palette = WidgetPalette::light();
    const QImage image = render(deviceEntry(42, "Home PC", true), {medium, ColorScheme::light}, "layout-medium");
    // A tolerance of 0 finds only exact card-colour pixels along the single row.
    const int y = 30; // through the card and the first row of tiles, clear of their rounded corners
    const QRect card = extentOf(image, palette.widgetCard, QRect(0, y, image.width(), 1), 0);
    // Column from x 10 to 161, the grid's first tile from 170 (8 points apart).
    EXPECT_EQ(card.left(), 10);
    ASSERT_GE(card.right(), 161);
    EXPECT_TRUE(near(image.pixel(161, y), palette.widgetCard, 0));
    // x 165 lies in the 8-point gap between the column and the grid. The tiles share the card
    // colour, so 171 and 327 match again.
    EXPECT_FALSE(near(image.pixel(165, y), palette.widgetCard, 2));
    EXPECT_TRUE(near(image.pixel(171, y), palette.widgetCard, 0));
    EXPECT_TRUE(near(image.pixel(327, y), palette.widgetCard, 0));

    // Layout at 338×158: a column 152 wide starting at 10 ends at pixel 161. The last tile's
    // QRectF right edge at 328 means its last pixel is 327, which matches the pixel probe above.
    const DeviceLayout layout = DeviceLayout::compute(medium, {338, 158});
    EXPECT_EQ(layout.column.width(), 152);
    EXPECT_EQ(layout.tiles[0].left(), 170);
    EXPECT_EQ(layout.tiles[3].right(), 328);
}

// In each family, the ring colour's extent inside ringArea must be at most 86 wide, within 2 of
// the computed ring, round and horizontally centred. At 400×400 the computed ring is capped at 86.
TEST(EntryViewLook, RingFitsItsSpaceButNeverExceeds86)
{
    // Dark: no shadow blurs the ring's edge.
    const auto &palette = WidgetPalette::dark();
    for (const WidgetFamily family : {small, medium}) {
        const QImage image = render(deviceEntry(1, "PC", true), {family, ColorScheme::dark}, "ring");
        const DeviceLayout layout = DeviceLayout::compute(family, platform::widgetkit::widgetSize(family));
        const QRect ring = extentOf(image, palette.widgetRing, layout.ringArea.toAlignedRect(), 3);
        EXPECT_LE(ring.width(), 86);
        EXPECT_NEAR(ring.width(), layout.ring.width(), 2);
        EXPECT_NEAR(ring.height(), ring.width(), 2);
        EXPECT_NEAR(ring.center().x(), layout.ringArea.center().x(), 1.5);
    }
    // With room to spare the ring stops at 86.
    const DeviceLayout large = DeviceLayout::compute(small, {400, 400});
    EXPECT_EQ(large.ring.width(), 86);
}

// The dashed border's extent gives the badge size, within 1.5 of the expected value and centred
// horizontally in the picture.
TEST(EntryViewLook, NoDeviceBadgeIs44Small56Medium)
{
    const auto &palette = WidgetPalette::light();
    for (const auto &[family, expected] : {std::pair{small, 44}, std::pair{medium, 56}}) {
        const QImage image = render(noDevice, {family, ColorScheme::light}, "badge");
        const QRect badge = extentOf(image, palette.widgetDashedBorder, image.rect(), 3);
        EXPECT_NEAR(badge.width(), expected, 1.5);
        EXPECT_NEAR(badge.height(), expected, 1.5);
        EXPECT_NEAR(badge.center().x(), image.width() / 2, 1.5);
    }
}

TEST(EntryViewLook, AccentedDrawsWhiteOverlaysAndNoShadow)
{
    const WidgetEnvironment full{small, ColorScheme::light, WidgetRenderingMode::fullColor};
    const WidgetEnvironment accented{small, ColorScheme::light, WidgetRenderingMode::accented};
    const WidgetEnvironment dark{small, ColorScheme::dark, WidgetRenderingMode::fullColor};
    const QImage fullImage = render(deviceEntry(1, "PC", true), full, "accent-full");
    const QImage accentedImage = render(deviceEntry(1, "PC", true), accented, "accent-accented");
    const QImage darkImage = render(deviceEntry(1, "PC", true), dark, "accent-dark");
    // Without an entry only the widget's own background is drawn.
    const QImage background = render(std::nullopt, accented, "accent-background");
    const QImage darkBackground = render(std::nullopt, dark, "accent-dark-background");
    const QImage lightBackground = render(std::nullopt, full, "accent-light-background");
    // 158×158 is used here as the small widget's size for the probe positions.
    const DeviceLayout layout = DeviceLayout::compute(small, {158, 158});

    // The card: "WidgetCard" in full colour, white at 12 % over the background when accented.
    const QPoint inCard = QPointF(layout.card.center().x(), layout.card.bottom() - 3).toPoint();
    EXPECT_TRUE(near(fullImage.pixel(inCard), WidgetPalette::light().widgetCard, 0));
    EXPECT_TRUE(near(accentedImage.pixel(inCard), over(whiteAt(0.12), background.pixel(inCard)), 3));

    // The ring's own disc: white at 10 % when accented.
    const QPoint inDisc = (layout.ring.center() + QPointF(0, layout.ring.height() / 2 - 11)).toPoint();
    EXPECT_TRUE(near(accentedImage.pixel(inDisc), over(whiteAt(0.10), background.pixel(inDisc)), 3));

    // The shadow falls below the ring in light full colour only.
    const QPoint belowRing = (QPointF(layout.ring.center().x(), layout.ring.bottom() + 3)).toPoint();
    EXPECT_FALSE(near(fullImage.pixel(belowRing), QColor(lightBackground.pixel(belowRing)), 4));
    EXPECT_TRUE(near(darkImage.pixel(belowRing), QColor(darkBackground.pixel(belowRing)), 1));
    EXPECT_TRUE(near(accentedImage.pixel(belowRing), QColor(background.pixel(belowRing)), 1));

    // The wake icon: the gradient in full colour, plain white when accented.
    const QRect icon = QRectF(layout.ring.center() - QPointF(17, 17), QSizeF(34, 34)).toRect();
    EXPECT_FALSE(extentOf(fullImage, wakeColors::gradientStart, icon, 30).isEmpty());
    EXPECT_TRUE(extentOf(accentedImage, wakeColors::gradientStart, icon, 30).isEmpty());
    EXPECT_FALSE(extentOf(accentedImage, Qt::white, icon, 10).isEmpty());
}

// One card click must emit exactly one link carrying the device id. Each ring or tile click must
// emit exactly one intent with the expected title and device 42. The final link count of 1 shows
// that button clicks open no link.
TEST(EntryViewTaps, CardOpensTheSelectionLinkRingAndTilesRunTheirIntents)
{
    PelzuWidgetEntryView view;
    view.setEnvironment({medium, ColorScheme::light});
    view.setEntry(deviceEntry(42, "Home PC", true));
    QSignalSpy links(&view, &PelzuWidgetEntryView::openUrlRequested);
    QSignalSpy intents(&view, &PelzuWidgetEntryView::runIntentRequested);

    QTest::mouseClick(&view, Qt::LeftButton, {}, view.targetRect(Target::card).center().toPoint());
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links[0][0].toUrl(), QUrl("pelzu://device/select?deviceId=42"));

    struct
    {
        Target target;
        QString title;
    } buttons[] = {{Target::ring, "Wake On Lan Intent"},
                   {Target::shutdown, "Shutdown Intent"},
                   {Target::reboot, "Reboot Intent"},
                   {Target::sleep, "Sleep Intent"},
                   {Target::lock, "Lock Intent"}};
    for (const auto &button : buttons) {
        intents.clear();
        QTest::mouseClick(&view, Qt::LeftButton, {}, view.targetRect(button.target).center().toPoint());
        ASSERT_EQ(intents.size(), 1) << button.title.toStdString();
        // The signal carries a shared pointer to the intent. The reference dynamic_cast throws
        // std::bad_cast if the intent is not a DeviceIntent.
        const auto intent = intents[0][0].value<std::shared_ptr<const platform::widgetkit::AppIntent>>();
        ASSERT_TRUE(intent);
        EXPECT_EQ(intent->title(), button.title);
        EXPECT_EQ(dynamic_cast<const DeviceIntent &>(*intent).deviceId().value, std::optional<qint64>(42));
    }
    EXPECT_EQ(links.size(), 1);
}

// In the small family the tile targets are empty and the card lies wholly above the ring.
TEST(EntryViewTaps, SmallHasNoGridAndTheNoDeviceViewHasNoTargets)
{
    PelzuWidgetEntryView view;
    view.setEnvironment({small, ColorScheme::light});
    view.setEntry(deviceEntry(3, "PC", false));
    EXPECT_TRUE(view.targetRect(Target::shutdown).isEmpty());
    EXPECT_FALSE(view.targetRect(Target::ring).isEmpty());
    EXPECT_LT(view.targetRect(Target::card).bottom(), view.targetRect(Target::ring).top());

    view.setEntry(noDevice);
    QSignalSpy links(&view, &PelzuWidgetEntryView::openUrlRequested);
    QSignalSpy intents(&view, &PelzuWidgetEntryView::runIntentRequested);
    // Eight clicks down x 79, from y 10 to 150, cross the whole no-device view, and none may emit
    // anything.
    for (int y = 10; y < 158; y += 20)
        QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(79, y));
    EXPECT_TRUE(links.isEmpty());
    EXPECT_TRUE(intents.isEmpty());
}

// With the placeholder redaction, text and the awake colour must vanish from the card and tiles,
// leaving only faint shapes.
TEST(EntryViewPlaceholder, IsDrawnFadedWithShapesForItsTextsAndTakesNoTaps)
{
    const PelzuWidgetEntry sample = PelzuWidgetProvider::sampleEntry(QDateTime::currentDateTime());
    ASSERT_TRUE(sample.device);
    WidgetEnvironment environment{medium, ColorScheme::light};
    const QImage real = render(sample, environment, "placeholder-off-medium-light");
    environment.redactionReasons = platform::widgetkit::RedactionReasons::placeholder;
    const QImage placeholder = render(sample, environment, "placeholder-medium-light");

    // No text is drawn in the text colour: the name and the tile labels are faint shapes.
    const WidgetPalette &palette = WidgetPalette::light();
    const DeviceLayout layout = DeviceLayout::compute(medium, platform::widgetkit::widgetSize(medium));
    EXPECT_FALSE(extentOf(real, palette.text, layout.cardContent.toRect(), 40).isEmpty());
    EXPECT_TRUE(extentOf(placeholder, palette.text, layout.cardContent.toRect(), 40).isEmpty());
    EXPECT_FALSE(extentOf(real, palette.awakeText, layout.card.toRect(), 20).isEmpty());
    EXPECT_TRUE(extentOf(placeholder, palette.awakeText, layout.card.toRect(), 20).isEmpty()) << "no awake state";
    for (const QRectF &tile : layout.tiles)
        EXPECT_TRUE(extentOf(placeholder, palette.text, tile.toRect(), 40).isEmpty());

    // Taps anywhere on it open nothing and run nothing.
    PelzuWidgetEntryView view;
    view.setEnvironment(environment);
    view.setEntry(sample);
    QSignalSpy links(&view, &PelzuWidgetEntryView::openUrlRequested);
    QSignalSpy intents(&view, &PelzuWidgetEntryView::runIntentRequested);
    // Clicks every 16 points across the whole view. A scale of 1.0 afterwards shows that a press
    // does not even start the shrink.
    for (int y = 8; y < view.height(); y += 16)
        for (int x = 8; x < view.width(); x += 16)
            QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(x, y));
    EXPECT_TRUE(links.isEmpty());
    EXPECT_TRUE(intents.isEmpty());
    EXPECT_DOUBLE_EQ(view.buttonStyle(Target::ring).scale(), 1.0) << "not even pressed";

    // The first real entry lifts the redaction and the taps work again.
    environment.redactionReasons = platform::widgetkit::RedactionReasons::none;
    view.setEnvironment(environment);
    view.setEntry(deviceEntry(9, "Desk", true));
    QTest::mouseClick(&view, Qt::LeftButton, {}, view.targetRect(Target::card).center().toPoint());
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links[0][0].toUrl(), QUrl("pelzu://device/select?deviceId=9"));
}

// The AnimationDriver lets the test step time by hand. A third of the duration after a press, the
// scale is already below 1. Finished, it is 0.95. Releasing at (2, 2), off the ring, must animate
// back to 1.0 and run no intent.
TEST(EntryViewTaps, PressedButtonsShrinkTo95PercentAndReleaseOffTheButtonDoesNothing)
{
    testsupport::AnimationDriver animations;
    PelzuWidgetEntryView view;
    view.setEnvironment({small, ColorScheme::light});
    view.setEntry(deviceEntry(3, "PC", true));
    QSignalSpy intents(&view, &PelzuWidgetEntryView::runIntentRequested);
    const QPoint ring = view.targetRect(Target::ring).center().toPoint();
    PressableButtonStyle &style = view.buttonStyle(Target::ring);

    QTest::mousePress(&view, Qt::LeftButton, {}, ring);
    EXPECT_TRUE(style.isPressed());
    EXPECT_TRUE(animations.anyRunning());
    animations.advanceBy(std::chrono::milliseconds(PressableButtonStyle::durationMs / 3));
    EXPECT_LT(style.scale(), 1.0) << "on its way down";
    EXPECT_TRUE(animations.finishAll());
    EXPECT_DOUBLE_EQ(style.scale(), 0.95);

    // Let go away from the ring: back to full size, and nothing runs.
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_FALSE(style.isPressed());
    EXPECT_TRUE(animations.finishAll());
    EXPECT_DOUBLE_EQ(style.scale(), 1.0);
    EXPECT_TRUE(intents.isEmpty());
}

// The children come in a fixed order, the card link then the five buttons, and indexOfChild must
// map each child back to its index. The same interface reflects later changes: 2 children in
// small, none without a device.
TEST(EntryViewAccessibility, CardRingAndTilesAreNamedParts)
{
    PelzuWidgetEntryView view;
    view.setEnvironment({medium, ColorScheme::light});
    view.setEntry(deviceEntry(42, "Home PC", true));
    view.show();
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(&view);
    ASSERT_TRUE(face);
    ASSERT_EQ(face->childCount(), 6);
    const struct
    {
        QAccessible::Role role;
        QString name;
    } expected[] = {{QAccessible::Link, "Home PC"},
                    {QAccessible::Button, WidgetStrings::text(u"wakeUp")},
                    {QAccessible::Button, WidgetStrings::text(u"shutdown")},
                    {QAccessible::Button, WidgetStrings::text(u"reboot")},
                    {QAccessible::Button, WidgetStrings::text(u"sleep")},
                    {QAccessible::Button, WidgetStrings::text(u"lock")}};
    for (int i = 0; i < 6; ++i) {
        QAccessibleInterface *part = face->child(i);
        ASSERT_TRUE(part);
        EXPECT_EQ(part->role(), expected[i].role);
        EXPECT_EQ(part->text(QAccessible::Name), expected[i].name);
        EXPECT_EQ(face->indexOfChild(part), i);
    }

    // Small: no tiles; no device: no parts at all.
    view.setEnvironment({small, ColorScheme::light});
    EXPECT_EQ(face->childCount(), 2);
    view.setEntry(noDevice);
    EXPECT_EQ(face->childCount(), 0);
}

} // namespace
