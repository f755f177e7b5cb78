/*
 * Tests WakeUpButton against the application's cubits. It checks the icon and gradient chosen for
 * each DeviceCommandsState, the icon turns stepped by AnimationDriver, elevation and splash on
 * hover, press and focus, and which taps count. It also covers the theme colours against reference
 * screenshots, the icon render cache, and a full wake through a paired BinaryMessenger. The
 * WakeButton fixture wires TestStores, TestCubits and an AlertCubit whose messages are collected
 * in shownAlerts. It provides DeviceCommandsCubit and DeviceCubit through factories, and button()
 * builds the widget on first use. checkIcon compares the painted icon box pixel by pixel with a
 * white glyph drawn on its own and with the expected gradient.
 */
#include "constants/app-colors.h"
#include "cubit/alert_cubit/alert_cubit.h"
#include "cubit/device_commands_cubit/device_commands_cubit.h"
#include "cubit/device_cubit/device_cubit.h"
#include "lang/app-localizations.h"
#include "platform/channels/WakeOnLanRequest.h"
#include "platform/engine/BinaryMessenger.h"
#include "platform/engine/MethodChannel.h"
#include "services/wake-on-lan.service.h"
#include "services/watch.service.h"
#include "support/AnimationDriver.h"
#include "support/Environment.h"
#include "support/EventLoop.h"
#include "support/FakeDevicePinger.h"
#include "support/FakeStoreReview.h"
#include "support/LookTest.h"
#include "support/RecordingWidgetReload.h"
#include "support/TestCubits.h"
#include "support/TestStores.h"
#include "widgets/material-icons.h"
#include "widgets/wake-up-button.widget.h"

#include <QApplication>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using namespace std::chrono_literals;
using app::WakeUpButton;
using platform::bloc::makeState;
using platform::plugins::Brightness;

// Expected icon gradient colours, taken from the same colour constants the application uses.
const QColor blue = QColor::fromRgba(app::colors::brandBlue);
const QColor purple = QColor::fromRgba(app::colors::brandPurple);
const QColor green = QColor::fromRgba(app::colors::successGreen);
const QColor red = QColor::fromRgba(app::colors::errorRed);
const QColor yellow = QColor::fromRgba(app::colors::warningYellow);

// Renders the widget through grab() and converts it, so pixel() returns unpremultiplied ARGB.
QImage shot(QWidget &widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// The screenshot area under which shots are saved and references are looked up.
const QString area = QStringLiteral("app/wake_button");

void saveShot(const QImage &image, const QString &name)
{
    testsupport::saveScreenshot(image, area, name);
}

// Summed RGB difference with alpha ignored.
int distance(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
}

// Rounded linear interpolation per channel, always opaque; halfway from (0, 0, 0) to (255, 255,
// 255) gives qRound(127.5) = 128 in each channel.
QRgb mix(const QColor &from, const QColor &to, qreal t)
{
    const auto lerp = [t](int a, int b) { return qRound(a + (b - a) * t); };
    return qRgb(lerp(from.red(), to.red()), lerp(from.green(), to.green()), lerp(from.blue(), to.blue()));
}

// Formats a colour as "#rrggbb", which keeps failure messages readable and matches the literal at
// the end of the appearance test.
std::string hex(QRgb rgb)
{
    return QColor::fromRgb(rgb).name().toStdString();
}

// What the button's icon box shows compared with the glyph painted white on its
// own and the gradient laid over the box from its top-left to its bottom-right.
struct IconCheck
{
    int glyphPixels = 0; // fully covered by the glyph
    int wrongGlyph = 0;  // covered, but not the gradient's colour there
    int wrongGround = 0; // uncovered, but not the button's fill
    QRgb firstGlyph = 0; // the covered pixel nearest the top-left corner
    QRgb lastGlyph = 0;  // ... and nearest the bottom-right corner
};

IconCheck checkIcon(const QImage &image, const WakeUpButton &button, char32_t icon, const QList<QColor> &colors)
{
    // The icon size may be fractional; only the glyph image's side is rounded.
    const qreal size = button.style().iconSize;
    const int side = qRound(size);
    QImage glyph(side, side, QImage::Format_ARGB32_Premultiplied);
    glyph.fill(Qt::transparent);
    {
        QPainter painter(&glyph);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        // The glyph alone in white with antialiasing, so its alpha tells how much of each pixel
        // the glyph covers.
        app::paintMaterialIcon(painter, QRectF(0, 0, size, size), icon, Qt::white);
    }
    // The icon box is centred on the circle, so glyph pixel (x, y) is compared with image pixel
    // origin + (x, y).
    const QPoint origin = (button.circleRect().center() - QPointF(size, size) / 2).toPoint();
    // rgb() drops alpha, matching distance(), which ignores it.
    const QRgb fill = button.look().fillColor.rgb();
    IconCheck check;
    // Start values any covered pixel beats, so the first covered pixel sets both ends.
    int first = INT_MAX;
    int last = -1;
    for (int y = 0; y < glyph.height(); ++y) {
        for (int x = 0; x < glyph.width(); ++x) {
            const int alpha = qAlpha(glyph.pixel(x, y));
            const QRgb seen = image.pixel(origin + QPoint(x, y));
            // Only fully covered pixels are held to the gradient; partly covered ones blend with
            // the fill and are checked under neither rule.
            if (alpha == 255) {
                ++check.glyphPixels;
                // The gradient position at the pixel's centre along the diagonal: with size 48,
                // pixel (0, 0) gives 1/96 and pixel (47, 47) gives 95/96.
                const qreal t = (x + y + 1) / (2 * size);
                if (distance(seen, mix(colors[0], colors[1], t)) > 12)
                    ++check.wrongGlyph;
                if (x + y < first) {
                    first = x + y;
                    check.firstGlyph = seen;
                }
                if (x + y > last) {
                    last = x + y;
                    check.lastGlyph = seen;
                }
            } else if (alpha == 0 && distance(seen, fill) > 3) {
                ++check.wrongGround;
            }
        }
    }
    return check;
}

// One alert as it was shown: whether it was an ErrorAlertState, its text, and its close callback.
struct Alert
{
    bool error = false;
    QString message;
    std::function<void()> onClose;
};

// The wake button with the application's cubits: the real device-commands
// cubit (made with English texts) and a device list that starts empty.
class WakeButton : public ::testing::Test
{
protected:
    // The brightness goes to TestCubits, so the button starts in that theme.
    explicit WakeButton(Brightness brightness = Brightness::Light)
        : cubits(brightness)
    {
        // The fixture's own AlertCubit is provided, so the commands cubit reports to the cubit
        // this fixture listens to.
        cubits.provider.provideValue(alerts);
        // Made on first lookup, so a fixture's SetUp may still replace `wakeOnLan` and `initialDevices`.
        cubits.provider.provide<app::DeviceCommandsCubit>([this](app::CubitProvider &p) {
            // English texts, so the alert messages can be compared with literal strings.
            return std::make_unique<app::DeviceCommandsCubit>(
                app::lookupAppLocalizations(QLocale(QLocale::English)), p.get<app::AlertCubit>(),
                app::DeviceCommandsCubit::Services{stores.devices, stores.users, wakeOnLan, review});
        });
        // The device list starts from initialDevices, which WakeButtonWithDevice fills in its
        // SetUp.
        cubits.provider.provide<app::DeviceCubit>([this](app::CubitProvider &) {
            return std::make_unique<app::DeviceCubit>(
                initialDevices,
                app::DeviceCubit::Services{stores.devices, std::make_shared<app::WatchService>(nullptr),
                                           std::make_shared<testsupport::RecordingWidgetReload>(), cubits.haptics});
        });
        alerts.listen(&alerts, [this](const platform::bloc::StatePtr<app::AlertState> &state) {
            // States without a message are not recorded.
            if (state->message)
                shownAlerts.push_back({state.is<app::ErrorAlertState>(), *state->message, state->onClose});
        });
    }

    WakeUpButton &button()
    {
        // Built on first use, after any SetUp, and sized to its size hint.
        if (!_button) {
            _button = std::make_unique<WakeUpButton>(cubits.provider, *cubits.analytics);
            _button->resize(_button->sizeHint());
        }
        return *_button;
    }

    app::DeviceCommandsCubit &commands() { return cubits.provider.get<app::DeviceCommandsCubit>(); }
    // The circle's centre in widget coordinates, used as the tap point.
    QPoint centre() { return button().circleRect().center().toPoint(); }

    // First in, last out: it holds the clock of every animation the button starts.
    testsupport::AnimationDriver animations;
    testsupport::TestStores stores;
    testsupport::TestCubits cubits;
    app::AlertCubit alerts;
    // No host on the other end unless a fixture joins one.
    std::shared_ptr<app::WakeOnLanService> wakeOnLan = std::make_shared<app::WakeOnLanService>(nullptr);
    std::shared_ptr<testsupport::FakeStoreReview> review = std::make_shared<testsupport::FakeStoreReview>();
    app::DeviceState initialDevices;
    // Filled by the alert listener in the constructor.
    std::vector<Alert> shownAlerts;

private:
    // Declared last, so the button is destroyed before the cubits and stores it uses.
    std::unique_ptr<WakeUpButton> _button;
};

TEST_F(WakeButton, IconAndGradientFollowEveryCommandState)
{
    using State = platform::bloc::StatePtr<app::DeviceCommandsState>;
    const struct
    {
        const char *name;
        State state;
        char32_t icon;
        QList<QColor> colors;
    } cases[] = {
        {"idle", makeState<app::DeviceCommandsState>(), app::icons::power, {blue, purple}},
        {"wake success", makeState<app::WakeUpSuccessState>(), app::icons::done, {green, blue}},
        {"wake error", makeState<app::WakeUpErrorState>(), app::icons::clear, {red, yellow}},
        {"no device", makeState<app::WakeUpErrorNoDeviceSelectedState>(), app::icons::clear, {red, yellow}},
        {"command sent", makeState<app::ShutdownSuccessState>(), app::icons::power, {blue, purple}},
        {"command failed", makeState<app::ShutdownErrorState>(), app::icons::power, {blue, purple}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WakeUpButton::_getButtonIcon(*c.state), c.icon);
        EXPECT_EQ(WakeUpButton::_getButtonIconColours(*c.state), c.colors);

        // Jump applies the state without animation, so each case sees a single settled icon even
        // though one button is reused.
        button().setCommandState(*c.state, app::Motion::Jump);
        const auto look = button().look();
        ASSERT_EQ(look.icons.size(), 1u);
        EXPECT_EQ(look.icons[0].codePoint, c.icon);
        EXPECT_EQ(look.icons[0].turns, 1.0);
        EXPECT_EQ(look.iconColors, c.colors);
        EXPECT_FALSE(animations.anyRunning());
    }
}

TEST_F(WakeButton, ShowsWhatTheCubitHoldsWithoutTurningAtFirst)
{
    EXPECT_EQ(button().look().icons.size(), 1u);
    EXPECT_EQ(button().look().icons.back().codePoint, app::icons::power);
    EXPECT_EQ(button().look().elevation, 2.0);
    EXPECT_FALSE(animations.anyRunning());
}

TEST_F(WakeButton, ANewIconTurnsOnceAndTheOldOneTurnsBackOut)
{
    // From idle (power) to success (done), animated.
    button().setCommandState(app::WakeUpSuccessState(), app::Motion::Animate);

    // The gradient switches at once; both icons are on screen while they turn.
    auto look = button().look();
    EXPECT_EQ(look.iconColors, (QList<QColor>{green, blue}));
    ASSERT_EQ(look.icons.size(), 2u);
    EXPECT_EQ(look.icons[0].codePoint, app::icons::power);
    // The outgoing icon starts at a full turn and the incoming one at none.
    EXPECT_EQ(look.icons[0].turns, 1.0);
    EXPECT_EQ(look.icons[1].codePoint, app::icons::done);
    EXPECT_EQ(look.icons[1].turns, 0.0);
    ASSERT_TRUE(animations.anyRunning());

    // Linear over 200 ms: a quarter of the time is a quarter turn each way.
    animations.advanceBy(50ms);
    look = button().look();
    ASSERT_EQ(look.icons.size(), 2u);
    // 50 of 200 ms leaves the outgoing icon at 1 − 0.25 = 0.75 and brings the incoming one to
    // 0.25.
    EXPECT_NEAR(look.icons[0].turns, 0.75, 1e-9);
    EXPECT_NEAR(look.icons[1].turns, 0.25, 1e-9);
    const QImage turning = shot(button());
    saveShot(turning, QStringLiteral("wake-button-turning"));

    // 199 ms in total, 1 ms before the end.
    animations.advanceBy(149ms);
    EXPECT_EQ(button().look().icons.size(), 2u) << "still turning just before 200 ms";
    // At exactly 200 ms the turn ends and the outgoing icon is dropped.
    animations.advanceBy(1ms);
    EXPECT_FALSE(animations.anyRunning());
    look = button().look();
    ASSERT_EQ(look.icons.size(), 1u);
    EXPECT_EQ(look.icons[0].codePoint, app::icons::done);
    EXPECT_EQ(look.icons[0].turns, 1.0);
    const QImage settled = shot(button());
    EXPECT_NE(turning, settled) << "the turn is painted";
    // The settled check mark carries the green-to-blue gradient.
    const IconCheck check = checkIcon(settled, button(), app::icons::done, {green, blue});
    EXPECT_EQ(check.wrongGlyph, 0);
}

TEST_F(WakeButton, TheSameIconWithAnotherStateDoesNotTurn)
{
    // ShutdownSuccessState shows the same power icon as idle, so nothing turns.
    button().setCommandState(app::ShutdownSuccessState(), app::Motion::Animate);
    EXPECT_FALSE(animations.anyRunning());
    EXPECT_EQ(button().look().icons.size(), 1u);

    // No-device and wake-error both show the cross; once the first turn is finished, the second
    // state starts no new one.
    button().setCommandState(app::WakeUpErrorNoDeviceSelectedState(), app::Motion::Animate);
    animations.finishAll();
    button().setCommandState(app::WakeUpErrorState(), app::Motion::Animate);
    EXPECT_FALSE(animations.anyRunning());
    ASSERT_EQ(button().look().icons.size(), 1u);
    EXPECT_EQ(button().look().icons[0].codePoint, app::icons::clear);
}

TEST_F(WakeButton, AChangeDuringATurnSendsTheIncomingIconBackFromWhereItIs)
{
    button().setCommandState(app::WakeUpSuccessState(), app::Motion::Animate);
    // 150 of 200 ms, with the check mark at 0.75 of its turn.
    animations.advanceBy(150ms);
    button().setCommandState(app::DeviceCommandsState(), app::Motion::Animate);

    auto look = button().look();
    // The check mark keeps its 0.75 rather than jumping, so it turns back out from there, while
    // the new power icon is added last and the gradient switches at once.
    ASSERT_EQ(look.icons.size(), 3u);
    EXPECT_EQ(look.icons[1].codePoint, app::icons::done);
    EXPECT_NEAR(look.icons[1].turns, 0.75, 1e-9);
    EXPECT_EQ(look.icons[2].codePoint, app::icons::power);
    EXPECT_EQ(look.iconColors, (QList<QColor>{blue, purple}));

    animations.finishAll();
    look = button().look();
    ASSERT_EQ(look.icons.size(), 1u);
    EXPECT_EQ(look.icons[0].codePoint, app::icons::power);
}

TEST_F(WakeButton, AStyleWithoutDurationsSwitchesAtOnce)
{
    // A copy of the default style with both durations set to zero.
    app::WakeUpButtonStyle instant = app::styles::wakeUpButton;
    instant.iconTurnDuration = 0ms;
    instant.elevationDuration = 0ms;
    WakeUpButton quick(cubits.provider, *cubits.analytics, nullptr, instant);

    quick.setCommandState(app::WakeUpSuccessState(), app::Motion::Animate);
    // With zero durations no animation starts and the new icon replaces the old one at once.
    EXPECT_FALSE(animations.anyRunning());
    ASSERT_EQ(quick.look().icons.size(), 1u);
    EXPECT_EQ(quick.look().icons[0].codePoint, app::icons::done);
}

TEST_F(WakeButton, TapWithoutADeviceStillLogsAndKnocksThenShowsTheRedCross)
{
    // A tap on the circle's centre while the device list is empty.
    QTest::mouseClick(&button(), Qt::LeftButton, {}, centre());

    // The analytics event and the heavy haptic are still recorded, although the command fails.
    EXPECT_EQ(cubits.analytics->eventNames(), QStringList{QStringLiteral("wake_up_device")});
    EXPECT_EQ(cubits.haptics->played, QStringList{QStringLiteral("heavyImpact")});
    ASSERT_EQ(shownAlerts.size(), 1u);
    EXPECT_TRUE(shownAlerts[0].error);
    EXPECT_EQ(shownAlerts[0].message, QStringLiteral("No device has been selected"));

    EXPECT_EQ(button().look().icons.back().codePoint, app::icons::clear);
    EXPECT_EQ(button().look().iconColors, (QList<QColor>{red, yellow}));
    EXPECT_TRUE(animations.anyRunning()) << "the cross turns in";
    animations.finishAll();
    ASSERT_EQ(button().look().icons.size(), 1u);
    EXPECT_EQ(button().look().icons[0].codePoint, app::icons::clear);

    // That alert carries no reset: the cross stays until the next command.
    shownAlerts[0].onClose();
    animations.finishAll();
    ASSERT_EQ(button().look().icons.size(), 1u);
    EXPECT_EQ(button().look().icons[0].codePoint, app::icons::clear);
}

TEST_F(WakeButton, TapsOnlyCountInsideTheCircle)
{
    const QRectF circle = button().circleRect();
    // 3 px inside the corner of the circle's bounding square, which is outside the circle itself.
    QTest::mouseClick(&button(), Qt::LeftButton, {}, circle.topLeft().toPoint() + QPoint(3, 3));
    EXPECT_TRUE(cubits.analytics->events.isEmpty());

    // Keyboard activation counts as a tap.
    button().setFocus();
    // The Space key counts as a tap, seen through the haptic it plays.
    QTest::keyClick(&button(), Qt::Key_Space);
    EXPECT_EQ(cubits.haptics->played, QStringList{QStringLiteral("heavyImpact")});
}

TEST_F(WakeButton, RisesWhenHoveredAndMoreWhilePressedWithASplashOfTheRingColour)
{
    // Finishes every running animation and returns the resting elevation.
    const auto settle = [this] {
        animations.finishAll();
        return button().look().elevation;
    };
    EXPECT_EQ(button().look().elevation, 2.0);

    // A move with no buttons held puts the pointer over the button.
    QMouseEvent move(QEvent::MouseMove, centre(), button().mapToGlobal(centre()), Qt::NoButton, {}, {});
    QCoreApplication::sendEvent(&button(), &move);
    // Resting is 2, hovered 4 and pressed 8.
    EXPECT_EQ(settle(), 4.0);

    QTest::mousePress(&button(), Qt::LeftButton, {}, centre());
    ASSERT_TRUE(animations.anyRunning());
    auto look = button().look();
    ASSERT_EQ(look.splashes.size(), 1u);
    // The splash takes the light theme's ring colour.
    EXPECT_EQ(look.splashColor, QColor::fromRgba(0xFFD3D2D4));
    // The press rises over 200 ms.
    animations.advanceBy(199ms);
    EXPECT_GT(button().look().elevation, 4.0);
    EXPECT_LT(button().look().elevation, 8.0);
    animations.advanceBy(1ms);
    EXPECT_EQ(button().look().elevation, 8.0);
    EXPECT_EQ(settle(), 8.0);
    look = button().look();
    ASSERT_EQ(look.splashes.size(), 1u);
    EXPECT_EQ(look.splashes[0].opacity, 1.0);
    // Spread over the whole circle, the splash covers the fill.
    const QImage pressed = shot(button());
    saveShot(pressed, QStringLiteral("wake-button-pressed"));
    // 50 px above the centre of the 150 px circle (radius 75), so inside the circle and clear of
    // the centred icon.
    const QPoint inside = (button().circleRect().topLeft() + QPointF(75, 25)).toPoint();
    EXPECT_EQ(QColor(pressed.pixel(inside)), QColor::fromRgba(0xFFD3D2D4));

    // The pointer is still over the button after release, so it settles back at the hover
    // elevation.
    QTest::mouseRelease(&button(), Qt::LeftButton, {}, centre());
    EXPECT_EQ(settle(), 4.0);
    EXPECT_TRUE(button().look().splashes.empty()) << "the splash fades out";

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&button(), &leave);
    EXPECT_EQ(settle(), 2.0);
}

TEST_F(WakeButton, KeyboardFocusRaisesItLikeHover)
{
    button().show();
    // Activated so that setFocus can take effect on a shown window.
    QApplication::setActiveWindow(&button());
    button().setFocus(Qt::TabFocusReason);
    // Skips the test where the platform gives no keyboard focus.
    PELZU_REQUIRE_OR_SKIP(button().hasFocus(), "no keyboard focus on this platform");
    animations.finishAll();
    EXPECT_EQ(button().look().elevation, 4.0);
    button().clearFocus();
    animations.finishAll();
    EXPECT_EQ(button().look().elevation, 2.0);
}

// The button as first shown in each theme, with the command state it starts from.
struct ThemeLook
{
    const char *name;
    Brightness brightness;
    std::function<platform::bloc::StatePtr<app::DeviceCommandsState>()> state;
    QRgb fill;
    QRgb ring;
    char32_t icon;
    QList<QColor> colors;
};

class WakeButtonTheme : public WakeButton, public ::testing::WithParamInterface<ThemeLook>
{
protected:
    // GetParam() is available here, so the brightness reaches the base fixture before its cubits
    // are built.
    WakeButtonTheme()
        : WakeButton(GetParam().brightness)
    {
    }
};

TEST_P(WakeButtonTheme, Screenshot)
{
    const ThemeLook &c = GetParam();
    button().setCommandState(*c.state(), app::Motion::Jump);
    const QImage image = shot(button());
    // Compared with the stored reference image of the same name.
    EXPECT_TRUE(testsupport::matchesReference(image, area, QString::fromLatin1(c.name)));
    const auto look = button().look();
    EXPECT_EQ(look.fillColor, QColor::fromRgba(c.fill));
    EXPECT_EQ(look.ringColor, QColor::fromRgba(c.ring));

    const QRectF circle = button().circleRect();
    EXPECT_EQ(circle.width(), 150);
    const qreal ring = button().style().ringWidth;
    const QPointF m = circle.center();
    // The four points halfway through the ring's width at the top, bottom, left and right of the
    // circle.
    for (const QPointF &onRing : {QPointF(m.x(), circle.top() + ring / 2), QPointF(m.x(), circle.bottom() - ring / 2),
                                  QPointF(circle.left() + ring / 2, m.y()), QPointF(circle.right() - ring / 2, m.y())})
        EXPECT_EQ(hex(image.pixel(onRing.toPoint())), hex(c.ring));
    // 10 px inside the ring, at the top, shows the fill.
    EXPECT_EQ(hex(image.pixel(QPointF(m.x(), circle.top() + ring + 10).toPoint())), hex(c.fill));

    const IconCheck check = checkIcon(image, button(), c.icon, c.colors);
    // More than 300 fully covered pixels, so an empty or tiny glyph fails.
    EXPECT_GT(check.glyphPixels, 300);
    EXPECT_EQ(check.wrongGlyph, 0);
    EXPECT_EQ(check.wrongGround, 0);
    // The first colour at the glyph's top-left, the second at its bottom-right.
    const QRgb first = c.colors[0].rgb();
    const QRgb second = c.colors[1].rgb();
    EXPECT_LT(distance(check.firstGlyph, first), distance(check.firstGlyph, second));
    EXPECT_LT(distance(check.lastGlyph, second), distance(check.lastGlyph, first));

    // The shadow falls below the button, not above it.
    const QRgb above = image.pixel(QPointF(m.x(), circle.top() - 2).toPoint());
    const QRgb below = image.pixel(QPointF(m.x(), circle.bottom() + 2).toPoint());
    // qGray is lower where the shadow darkens the pixel.
    EXPECT_LT(qGray(below), qGray(above));
}

const ThemeLook themeLooks[] = {
    {"wake-button-light",
     Brightness::Light,
     [] { return makeState<app::DeviceCommandsState>(); },
     0xFFFFFFFF,
     0xFFD3D2D4,
     app::icons::power,
     {blue, purple}},
    {"wake-button-dark-error",
     Brightness::Dark,
     [] { return makeState<app::WakeUpErrorState>(); },
     0xFF171518,
     0xFF3D3A3D,
     app::icons::clear,
     {red, yellow}},
};

// Names the instances Light and Dark; the two cases differ in brightness, so the names are unique.
std::string themeName(const ::testing::TestParamInfo<ThemeLook> &info)
{
    return info.param.brightness == Brightness::Light ? "Light" : "Dark";
}

INSTANTIATE_TEST_SUITE_P(Themes, WakeButtonTheme, ::testing::ValuesIn(themeLooks), themeName);

TEST_F(WakeButton, SwitchingTheAppearanceSwapsTheColoursAtOnce)
{
    // The button is built before the switch, so it must react to the change rather than start
    // dark.
    button();
    cubits.appearance->setBrightness(Brightness::Dark);
    EXPECT_EQ(button().look().fillColor, QColor::fromRgba(0xFF171518));
    EXPECT_EQ(button().look().ringColor, QColor::fromRgba(0xFF3D3A3D));
    EXPECT_FALSE(animations.anyRunning());
    const QImage image = shot(button());
    // 71 px above the centre lies on the dark ring.
    EXPECT_EQ(hex(image.pixel(button().circleRect().center().toPoint() + QPoint(0, -71))), "#3d3a3d");

    cubits.appearance->setBrightness(Brightness::Light);
    EXPECT_EQ(button().look().ringColor, QColor::fromRgba(0xFFD3D2D4));
}

TEST_F(WakeButton, TheIconIsRenderedAgainOnlyWhenItsLookChanges)
{
    // A cache of the test's own, so its render count covers only the paints below.
    app::WakeUpIconCache cache;
    auto look = button().look();
    QImage canvas(button().size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&canvas);
    // Paints with the local copy of the look, which the test then changes.
    const auto paint = [&] { app::paintWakeUpButton(painter, button().circleRect(), button().style(), look, cache); };
    paint();
    paint();
    EXPECT_EQ(cache.renders(), 1);
    look.ringColor = Qt::red;
    paint();
    EXPECT_EQ(cache.renders(), 1) << "the ring is not part of the icon";
    // A change of turn is part of the icon, so the icon is rendered again.
    look.icons[0].turns = 0.5;
    paint();
    EXPECT_EQ(cache.renders(), 2);
}

// A wake through the real messenger to a host end that answers: the check mark
// turns in, and the power icon turns back when the success alert closes.
class WakeButtonWithDevice : public WakeButton
{
protected:
    void SetUp() override
    {
        // The two ends of one messenger: the service sends on the app end, and the handler below
        // answers on the host end.
        auto [host, appEnd] = platform::engine::BinaryMessenger::createPair();
        _host = std::move(host);
        _app = std::move(appEnd);
        wakeOnLan = std::make_shared<app::WakeOnLanService>(_app.get());
        platform::engine::MethodChannel(_host.get(), QStringLiteral("pelzu/wakeOnLan"))
            .setMethodCallHandler(
                [this](const platform::engine::MethodCall &call, const platform::engine::MethodResult &result) {
                    const auto request = platform::channels::WakeOnLanRequest::fromArguments(call.arguments);
                    // A failed ASSERT returns from the handler alone, so no result is sent for
                    // that call.
                    ASSERT_TRUE(request);
                    wakes.push_back(request->macAddress.toStdString() + " " + request->ipAddress.toStdString());
                    // Answers true, which the service receives as a successful wake.
                    result.success(true);
                });
        // The device the wake is sent for, named PC, checked for reachability through the fake
        // pinger.
        pc = std::make_shared<app::Device>(
            QStringLiteral("PC"), QStringLiteral("10.0.0.5"), app::MacAddress(QStringLiteral("AA:BB:CC:DD:EE:FF")), 9,
            QHostAddress(QStringLiteral("10.0.0.5")), std::nullopt, std::nullopt, app::DeviceNetwork{pinger, nullptr});
        // One device, also selected, set before button() so the DeviceCubit factory sees it.
        initialDevices = app::DeviceState{{pc}, pc};
    }

    void TearDown() override
    {
        // Fails every pending ping and runs the posted events before the fixture's members are
        // destroyed.
        pinger->failAllNow();
        testsupport::drainPostedEvents();
    }

    std::shared_ptr<testsupport::FakeDevicePinger> pinger = std::make_shared<testsupport::FakeDevicePinger>();
    app::DevicePtr pc;
    std::vector<std::string> wakes;

private:
    std::unique_ptr<platform::engine::BinaryMessenger> _host;
    std::unique_ptr<platform::engine::BinaryMessenger> _app;
};

TEST_F(WakeButtonWithDevice, ASuccessfulWakeTurnsInTheCheckMarkUntilItsAlertCloses)
{
    QTest::mouseClick(&button(), Qt::LeftButton, {}, centre());
    // The reply comes back through the event loop, so the test waits up to 5 s for the alert.
    ASSERT_TRUE(testsupport::runUntil([&] { return !shownAlerts.empty(); }, 5s));

    // The host received one request, carrying the device's MAC and IP.
    EXPECT_EQ(wakes, (std::vector<std::string>{"AA:BB:CC:DD:EE:FF 10.0.0.5"}));
    EXPECT_FALSE(shownAlerts[0].error);
    EXPECT_EQ(button().look().icons.back().codePoint, app::icons::done);
    EXPECT_EQ(button().look().iconColors, (QList<QColor>{green, blue}));
    animations.finishAll();
    EXPECT_EQ(button().look().icons.size(), 1u);

    // Closing the success alert takes the button back to idle, so the power icon turns in with its
    // blue-to-purple gradient.
    shownAlerts[0].onClose();
    auto look = button().look();
    ASSERT_EQ(look.icons.size(), 2u) << "the power icon turns back in";
    EXPECT_EQ(look.icons.back().codePoint, app::icons::power);
    EXPECT_EQ(look.iconColors, (QList<QColor>{blue, purple}));
    animations.finishAll();
    EXPECT_EQ(button().look().icons.size(), 1u);
}

} // namespace
