/*
 * Tests the home screen through the Home fixture, which builds the application's cubits, shows the
 * page at a chosen size and lets a test advance animations on test time with advanceBy or finish
 * them all with finishAnimations. HeaderCubit's height rule and the header clip path are checked
 * directly, without a page. Alert, footer, scroll, panel and details tests drive the page with
 * simulated clicks or cubit calls, then read widget state, recorded analytics and haptics. The
 * look tests grab the rendered page and compare chosen pixels with the theme's colours, within a
 * tolerance measured by distance.
 */
#include "HomeFixture.h"

#include "constants/app-colors.h"
#include "constants/app-theme.h"
#include "cubit/device_group_cubit/device_group_cubit.h"
#include "cubit/device_management_cubit/device_management_cubit.h"
#include "cubit/header_cubit/header_cubit.h"
#include "cubit/menu_cubit/menu_cubit.h"
#include "cubit/slide_up_panel_cubit/slide_up_panel_cubit.h"
#include "cubit/theme_cubit/theme_cubit.h"
#include "cubit/uri_scheme_cubit/uri_scheme_cubit.h"
#include "pages/home.page.h"
#include "platform/plugins/deep_links/LinuxDeepLinks.h"
#include "platform/ui/CrossFadeSwitcher.h"
#include "platform/ui/FadingEdgeScrollArea.h"
#include "platform/ui/SlidingPanel.h"
#include "platform/ui/SlidingPanelController.h"
#include "platform/ui/SnackBarPresenter.h"
#include "services/file.service.h"
#include "support/EventLoop.h"
#include "support/RecordingStoragePermission.h"
#include "widgets/app-menu.widget.h"
#include "widgets/footer.widget.h"
#include "widgets/header.widget.h"
#include "widgets/icon-button.widget.h"
#include "widgets/selected-device.widget.h"

#include <QDir>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using app::HeaderCubit;
using hometest::Home;
using hometest::twoDevices;
using platform::plugins::Brightness;

// Screenshots go under the build folder, where a reviewer finds them.
QString saveShot(const QImage &image, const QString &name)
{
    // Falls back to the system temporary folder when PELZU_TEST_BINARY_DIR is unset, so a run
    // outside the build still writes its screenshots somewhere.
    const QString root = qEnvironmentVariable("PELZU_TEST_BINARY_DIR", QDir::tempPath());
    QDir dir(root);
    // mkpath creates the folder, with any missing parents, and also succeeds when it already
    // exists, so every test can call saveShot.
    dir.mkpath(QStringLiteral("screenshots"));
    // For the PhoneLight look case this gives <root>/screenshots/home-PhoneLight.png.
    const QString path = dir.filePath(QStringLiteral("screenshots/") + name + QStringLiteral(".png"));
    image.save(path);
    return path;
}

// How long a snack bar takes to slide in, and out.
const std::chrono::milliseconds slideIn = platform::ui::styles::snackBar.enterDuration;
const std::chrono::milliseconds slideOut = platform::ui::styles::snackBar.exitDuration;

// Sum of the per-channel differences, ignoring alpha, from 0 to 765; for example (10,20,30)
// against (13,18,30) gives 3 + 2 + 0 = 5, which passes the look tests' "below 6" check.
int distance(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
}

TEST(HeaderHeight, ShortWideOrTallWindows)
{
    struct Case
    {
        QSizeF size;
        double height;
    };
    // The pairs pin the boundaries: one more pixel of height (375x667 to 375x668) or one less of
    // width (669x668 to 668x668) switches the height from 300 to 340, while an empty or a wide
    // window stays at 300.
    for (const Case &c : {Case{{0, 0}, 300}, Case{{375, 667}, 300}, Case{{375, 668}, 340}, Case{{668, 668}, 340},
                          Case{{1024, 768}, 300}, Case{{669, 668}, 300}, Case{{390, 844}, 340}})
        EXPECT_EQ(HeaderCubit::heightFor(c.size), c.height) << c.size.width() << "x" << c.size.height();

    HeaderCubit cubit;
    EXPECT_EQ(cubit.state().height, 300) << "the first height anyone sees";
    int emits = 0;
    // The cubit itself is the listener's context; the counter only sees emits made after this
    // call.
    cubit.listen(&cubit, [&](const app::HeaderState &) { ++emits; });
    cubit.setHeaderHeight({390, 844});
    // The same size a second time still emits; the cubit does not compare the new state with the
    // old.
    cubit.setHeaderHeight({390, 844});
    EXPECT_EQ(cubit.state().height, 340);
    EXPECT_EQ(emits, 2) << "every call emits";
}

TEST(HeaderOutline, PointsOfTheCurve)
{
    // A 390 by 340 header, the phone case, so the expected numbers below derive from 340.
    const QPainterPath path = app::CurvedHeaderClipper::getClip({390, 340});
    EXPECT_NEAR(path.boundingRect().bottom(), 300, 0.01) << "lowest point 40 above the bottom";
    // x = 195 is the middle of the 390 width, where the curve is lowest; points half a pixel
    // either side of 300 fall inside and outside.
    EXPECT_TRUE(path.contains(QPointF(195, 299.5)));
    EXPECT_FALSE(path.contains(QPointF(195, 300.5)));
    // The corners at 260 on both sides.
    EXPECT_TRUE(path.contains(QPointF(0.5, 259.5)));
    EXPECT_FALSE(path.contains(QPointF(0.5, 261)));
    EXPECT_TRUE(path.contains(QPointF(389.5, 259.5)));
    EXPECT_FALSE(path.contains(QPointF(389.5, 261)));
    ASSERT_EQ(path.elementCount(), 7); // move, line, quad (3 points as a cubic), line, close
    // The first line runs down the left side to the corner at 260, that is 340 - 80.
    EXPECT_EQ(QPointF(path.elementAt(1)), QPointF(0, 260));
}

TEST(HomeAlerts, TwoAlertsShowOneAfterTheOtherEachClosedOnce)
{
    Home home(twoDevices());
    int closedA = 0;
    int closedB = 0;
    // Queued first, so it shows first while the second alert waits, as queued() == 1 confirms.
    home.cubits.alerts.error(QStringLiteral("First"), [&] { ++closedA; });
    home.cubits.alerts.alert(QStringLiteral("Second"), [&] { ++closedB; });
    platform::ui::SnackBarPresenter &bars = *home.page->snackBars();
    ASSERT_TRUE(bars.isShowing());
    EXPECT_EQ(bars.currentText(), QStringLiteral("First"));
    EXPECT_EQ(bars.queued(), 1u);
    // advanceBy moves only the test clock of the animation driver, so the slide takes no real
    // time.
    home.animations.advanceBy(slideIn); // slides in
    EXPECT_EQ(bars.shown(), 1.0);
    const QImage red = bars.view()->grab().toImage();
    // Two pixels in from the left edge at mid-height lands on the bar's background, which for
    // error() is the error red.
    EXPECT_EQ(QColor(red.pixel(2, red.height() / 2)), QColor::fromRgba(app::colors::errorRed));
    // The close callback runs only once the bar has left, not while it is visible.
    EXPECT_EQ(closedA, 0);

    home.animations.advanceBy(4000ms);   // its four seconds on screen
    home.animations.advanceBy(slideOut); // it slides away, and the next one follows
    // The next bar starts through queued events, so the loop runs real events for up to two
    // seconds until its text appears.
    ASSERT_TRUE(testsupport::runUntil([&] { return bars.currentText() == QStringLiteral("Second"); }, 2s));
    EXPECT_EQ(closedA, 1);
    EXPECT_EQ(closedB, 0);
    home.animations.advanceBy(slideIn);
    const QImage grey = bars.view()->grab().toImage();
    EXPECT_EQ(QColor(grey.pixel(2, grey.height() / 2)), QColor::fromRgba(app::colors::snackBarGrey));
    // finishAnimations is repeated inside the loop because finishing one stage (time on screen,
    // slide out) can start the next.
    ASSERT_TRUE(testsupport::runUntil(
        [&] {
            home.finishAnimations();
            return !bars.isShowing();
        },
        2s));
    EXPECT_EQ(closedA, 1);
    EXPECT_EQ(closedB, 1);
}

TEST(HomeAlerts, AnAlertStaysForFourSeconds)
{
    Home home(twoDevices());
    home.cubits.alerts.alert(QStringLiteral("Hello"), [] {});
    platform::ui::SnackBarPresenter &bars = *home.page->snackBars();
    home.animations.advanceBy(slideIn);
    // 3999 ms on screen plus 1 ms more pins the hold at exactly 4000 ms.
    home.animations.advanceBy(3999ms);
    EXPECT_EQ(bars.shown(), 1.0) << "still fully in after 3999 ms";
    home.animations.advanceBy(1ms);
    home.animations.advanceBy(slideOut);
    EXPECT_FALSE(bars.isShowing()) << "gone after 4000 ms and its slide out";
}

TEST(HomeFooter, MenuOpensTheMenuAndGuideOpensTheWebsite)
{
    Home home(twoDevices());
    app::Footer &footer = *home.page->footer();
    EXPECT_EQ(app::Footer::totalHeight(), 92);
    EXPECT_EQ(footer.menuButton()->label(), QStringLiteral("Menu"));
    EXPECT_EQ(footer.guideButton()->label(), QStringLiteral("Guide"));

    // The closed panel lies over the footer but leaves it the taps.
    const QPoint menuCentre = footer.menuButton()->mapTo(home.page.get(), footer.menuButton()->rect().center());
    // The centre is mapped into page coordinates, so childAt finds the topmost widget there, here
    // the button and not the closed panel.
    EXPECT_EQ(home.page->childAt(menuCentre), footer.menuButton());

    // The menu slides in over the whole screen, footer included; its close button takes it away again.
    QTest::mouseClick(footer.menuButton(), Qt::LeftButton, {}, footer.menuButton()->rect().center());
    // The cubit is already open right after the click, before any slide has run.
    EXPECT_TRUE(home.cubits.cubits.provider.get<app::MenuCubit>().state()->isOpen);
    EXPECT_EQ(home.cubits.cubits.haptics->played, QStringList{QStringLiteral("selectionClick")});
    home.finishAnimations();
    app::AppMenu &menu = *home.page->appMenu();
    EXPECT_EQ(menu.geometry(), home.page->rect());
    EXPECT_TRUE(menu.isAncestorOf(home.page->childAt(menuCentre)));
    QTest::mouseClick(menu.closeButton(), Qt::LeftButton, {}, menu.closeButton()->rect().center());
    home.finishAnimations();
    EXPECT_FALSE(menu.isVisible());
    EXPECT_EQ(home.page->childAt(menuCentre), footer.menuButton());
    EXPECT_EQ(home.analytics().eventNames(),
              (QStringList{QStringLiteral("open_slide_out_menu"), QStringLiteral("close_slide_out_menu")}));
    // Cleared, so the guide button's event and haptic below are counted from zero.
    home.analytics().events.clear();
    home.cubits.cubits.haptics->played.clear();

    QTest::mouseClick(footer.guideButton(), Qt::LeftButton, {}, footer.guideButton()->rect().center());
    EXPECT_EQ(home.analytics().eventNames(), QStringList{QStringLiteral("open_wol_guide")});
    ASSERT_EQ(home.cubits.cubits.urlOpener->opened.size(), 1);
    EXPECT_TRUE(home.cubits.cubits.urlOpener->opened.first().toString().endsWith(QStringLiteral("#about")));
    EXPECT_EQ(home.cubits.cubits.haptics->played, QStringList{QStringLiteral("selectionClick")});

    // An address the opener refuses is dropped silently, after the event.
    home.cubits.cubits.urlOpener->refuseAll = true;
    // Called directly, without a click, so no haptic plays; the event is still recorded, giving
    // two in all, and the refused address adds nothing to opened.
    footer._launchGuide();
    EXPECT_EQ(home.analytics().eventNames().size(), 2);
    EXPECT_EQ(home.cubits.cubits.urlOpener->opened.size(), 1);
}

TEST(HomeScroll, EveryDeviceStateScrollsBackToTheTop)
{
    // A 500-pixel-high window makes the content taller than the view, so the scroll bar has room
    // to move.
    Home home(twoDevices(), Brightness::Light, {390, 500});
    QScrollBar &bar = *home.page->scrollArea()->verticalScrollBar();
    ASSERT_GT(bar.maximum(), 0) << "the content must be taller than the window";
    bar.setValue(bar.maximum());
    // Selecting another device emits a new device state, which must bring the scroll bar back to
    // 0.
    home.cubits.deviceCubit().selectNextDevice();
    EXPECT_EQ(bar.value(), 0);
}

TEST(HomePanel, OpeningChecksTheSelectionAndClosingResetsThePages)
{
    Home home(twoDevices());
    auto &provider = home.cubits.cubits.provider;
    QList<app::DeviceAwakeStatusEnum> seen;
    auto watch = home.cubits.deviceCubit().state().selectedDevice->awakeStatus().listen(
        [&](const app::DeviceAwakeStatus &status) { seen.append(status.status); });
    // The listener receives the current status first; clearing leaves only statuses caused by
    // opening the panel.
    seen.clear();
    // A folder form is pushed now so the test can show that closing the panel drops it.
    provider.get<app::DeviceManagementCubit>().push(platform::bloc::makeState<app::AddGroupState>());

    QTest::mouseClick(home.page->content()->selectedDevice()->deviceCard(), Qt::LeftButton);
    home.finishAnimations();
    ASSERT_TRUE(home.page->panel()->controller()->isOpen());
    EXPECT_EQ(home.analytics().eventNames(), QStringList{QStringLiteral("open_device_selection")});
    // The panel's own view, and the device panel's page views after it.
    EXPECT_EQ(home.analytics().screenViews.value(0), QStringLiteral("DeviceSelection"));
    // Views recorded while open; the next index holds the view recorded on closing.
    const qsizetype viewsWhileOpen = home.analytics().screenViews.size();
    EXPECT_EQ(seen.value(0), app::DeviceAwakeStatusEnum::PENDING) << "the selected device is checked";
    // While open, the backdrop covers the footer too.
    const QPoint footerPoint(5, home.page->height() - 5);
    EXPECT_NE(home.page->childAt(footerPoint), home.page->footer());

    provider.get<app::SlideUpPanelCubit>().setIsOpen(false);
    home.finishAnimations();
    ASSERT_TRUE(home.page->panel()->controller()->isClosed());
    EXPECT_EQ(home.analytics().eventNames().value(1), QStringLiteral("close_device_selection"));
    EXPECT_EQ(home.analytics().screenViews.value(viewsWhileOpen), QStringLiteral("Home"));
    // Reset to the folder list (which moves on to all devices when there is no folder);
    // the folder form pushed before is gone.
    const auto &stack = provider.get<app::DeviceManagementCubit>().stack();
    ASSERT_GE(stack.size(), 1u);
    for (const auto &state : stack)
        EXPECT_FALSE(state.is<app::AddGroupState>());
}

TEST(HomeDetails, ActionsAndNetworkInformationOnlyWithASelectedDevice)
{
    // No devices means no selected device, so the actions are absent and the details collapse to
    // zero height.
    Home empty({});
    EXPECT_EQ(empty.page->content()->actions(), nullptr);
    EXPECT_EQ(empty.page->content()->details()->height(), 0);

    Home home(twoDevices());
    ASSERT_NE(home.page->content()->actions(), nullptr);
    ASSERT_NE(home.page->content()->networkInfo(), nullptr);
    EXPECT_GT(home.page->content()->details()->height(), 100);
}

// The whole screen as a user sees it, checked where the look is given.
struct LookCase
{
    const char *name;
    QSize size;
    Brightness brightness;
};

class HomeLook : public ::testing::TestWithParam<LookCase>
{
};

TEST_P(HomeLook, HeaderCurveContentColumnAndFooter)
{
    const LookCase &c = GetParam();
    Home home(twoDevices(), c.brightness, c.size);
    // Real time passes so the Wi-Fi query can deliver the network information before the grab.
    testsupport::runFor(100ms); // the network information arrives
    home.finishAnimations();
    const QImage image = home.page->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    saveShot(image, QStringLiteral("home-") + QString::fromLatin1(c.name));
    const app::AppTheme &theme = c.brightness == Brightness::Dark ? app::darkTheme() : app::lightTheme();
    const int w = c.size.width();
    // For example 340 for 390x844 and 300 for 1024x768, following the height rule tested above.
    const int h = int(HeaderCubit::heightFor(c.size));

    // The curve: main layer just above its lowest point, the band just below, the page below the band.
    const QRgb aboveCurve = image.pixel(w / 2, h - 40 - 3);
    const QRgb band = image.pixel(w / 2, h - 40 + 3);
    const QRgb page = image.pixel(3, h + 40);
    EXPECT_LT(distance(page, theme.backgroundColor.rgb()), 6);
    EXPECT_GT(distance(aboveCurve, band), 30) << "two gradients meet at the curve";
    EXPECT_GT(distance(band, theme.backgroundColor.rgb()), 30);
    // At the sides the main layer ends at h - 80 and the band at h - 50.
    EXPECT_GT(distance(image.pixel(2, h - 80 - 3), theme.backgroundColor.rgb()), 30);
    EXPECT_LT(distance(image.pixel(2, h - 50 + 3), theme.backgroundColor.rgb()), 6);

    // The content column: at most 600 wide and centred, its cards inside 30 of padding.
    const QRect column = home.page->content()->columnRect();
    // 390 on the phone; on the 1024 window the column is 600 wide and starts at (1024 - 600) / 2 =
    // 212.
    EXPECT_EQ(column.width(), std::min(w, 600));
    EXPECT_EQ(column.left(), (w - column.width()) / 2);
    // The card's geometry is relative to the selected-device widget, so adding that widget's
    // position gives the card's place in the content.
    const QRect card = home.page->content()->selectedDevice()->deviceCard()->geometry().translated(
        home.page->content()->selectedDevice()->pos());
    EXPECT_EQ(card.left(), column.left() + 30);
    const int cardY = card.top() + 8;
    EXPECT_LT(distance(image.pixel(card.left() + 30, cardY), theme.cardColor.rgb()), 6);
    // The loose 200 bound accepts either the band or the page background to the card's left.
    EXPECT_LT(distance(image.pixel(card.left() - 3, cardY), theme.cardColor.rgb()), 200)
        << "left of the card lies the band or the page";

    // The footer spans the width at the bottom in its colour.
    const int footerY = c.size.height() - 4;
    EXPECT_EQ(QColor(image.pixel(1, footerY)), theme.footerColor);
    EXPECT_EQ(QColor(image.pixel(w - 2, footerY)), theme.footerColor);
}

// The generator names each instance after its case, so results read like
// HomeLook.HeaderCurveContentColumnAndFooter/PhoneDark.
INSTANTIATE_TEST_SUITE_P(Sizes, HomeLook,
                         ::testing::Values(LookCase{"PhoneLight", {390, 844}, Brightness::Light},
                                           LookCase{"PhoneDark", {390, 844}, Brightness::Dark},
                                           LookCase{"WideLight", {1024, 768}, Brightness::Light},
                                           LookCase{"WideDark", {1024, 768}, Brightness::Dark}),
                         [](const auto &param) { return std::string(param.param.name); });

} // namespace
