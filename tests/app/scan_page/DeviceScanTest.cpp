/*
 * Drives the DeviceScan page through a real widget tree: the fixture shows a 390x844 window,
 * builds a ScanNetworkDevicesCubit with a fake Wi-Fi source and quick limits, and hands it with
 * the test cubits to a new page. Fake scan agents on the test subnet answer or stay silent, and
 * AnimationDriver lets settle() finish animations before checks. The tests click Get started and
 * wait for the cubit to complete, then inspect result rows, the progress indicator, the empty
 * label and pull-to-refresh. Other tests count open sockets around a cancel or the page's
 * destruction, follow the companion links, sample rendered pixels in both themes, and measure how
 * the introduction picture sizes against the window and the step's maximum height.
 */
#include "constants/app-colors.h"
#include "constants/app-theme.h"
#include "cubit/device_management_cubit/device_management_cubit.h"
#include "factories/pelzu-website-url.factory.h"
#include "lang/app-localizations.h"
#include "pages/device-scan.page.h"
#include "platform/ui/CrossFadeSwitcher.h"
#include "services/network.service.h"
#include "support/AnimationDriver.h"
#include "support/EventLoop.h"
#include "support/FdCount.h"
#include "support/ScanTestNetwork.h"
#include "support/TestCubits.h"
#include "support/UiTestSupport.h"
#include "widgets/circular-progress.widget.h"
#include "widgets/device-option.widget.h"
#include "widgets/gradient-button.widget.h"
#include "widgets/onboarding-step.widget.h"
#include "widgets/svg-image.widget.h"

#include <QApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

using namespace std::chrono_literals;
using app::DeviceScan;
using app::ScanNetworkDevicesCubit;
using platform::bloc::makeState;
using platform::plugins::Brightness;
using platform::plugins::WifiAddresses;
using platform::plugins::WifiInfoResult;
using testsupport::FakeScanAgent;
using testsupport::FakeWifiInfo;

namespace {

// Handed to ScanNetworkTest as the subnet's third octet for this file's agents.
constexpr int thirdOctet = 77;

// Runs events already posted, so deferred layout and visibility changes take effect before a
// check.
void drain()
{
    testsupport::drainPostedEvents();
}

} // namespace

class DeviceScanTest : public testsupport::ScanNetworkTest
{
protected:
    DeviceScanTest()
        : ScanNetworkTest(thirdOctet)
    {
        // The default window size for every test unless a test resizes it.
        window.resize(390, 844);
        window.show();
    }

    void TearDown() override
    {
        // The page, and with it its cubit, goes first; the short run then lets cancelled
        // connections wind down before the network fixture ends.
        page.reset();
        testsupport::runFor(50ms);
    }

    // The page for this visit, scanning the test network (or what `wifi` tells) with quick limits.
    DeviceScan &open(std::optional<WifiInfoResult> wifi = std::nullopt,
                     std::chrono::milliseconds connectTimeout = 300ms,
                     const app::DeviceScanStyle &style = app::styles::deviceScan)
    {
        // Only connectTimeout differs from the quick limits; tests that need the scan to stay
        // running pass seconds so silent hosts hold it open.
        app::NetworkScanLimits limits = testsupport::quickScanLimits();
        limits.connectTimeout = connectTimeout;
        // With no `wifi` given, the phone appears to sit on the test network, so the scan covers
        // the agents' subnet.
        auto cubit = std::make_unique<ScanNetworkDevicesCubit>(
            ScanNetworkDevicesCubit::Services{std::make_shared<app::NetworkService>(nullptr),
                                              std::make_shared<FakeWifiInfo>(wifi.value_or(phoneOnNetwork())),
                                              cubits.analytics},
            makeState<app::ScanNetworkDevicesOnboarding>(), limits);
        // The page takes ownership of the cubit and is parented to the window, whose size it is
        // given.
        page = std::make_unique<DeviceScan>(cubits.provider, l10n, *cubits.analytics, std::move(cubit), &window, style);
        page->resize(window.size());
        page->show();
        settle(*page);
        return *page;
    }

    // Sorted so the order in which agents answer does not matter; rows that test false are
    // skipped.
    QStringList rowNames() const
    {
        QStringList names;
        for (const auto &row : page->resultRows())
            if (row)
                names.append(row->device()->name());
        names.sort();
        return names;
    }

    // Where the introduction's picture is drawn, in the window's coordinates.
    QRectF pictureOnWindow(const DeviceScan &scan) const
    {
        // The picture's rectangle inside the image widget is shifted by that widget's offset in
        // the window, so it can be compared with screenshot pixels.
        const app::SvgImage *image = scan.introductionStep()->image();
        return image->pictureRect().translated(image->mapTo(&window, QPoint(0, 0)));
    }

    // Reads the page's own cubit, not a copy, so it reflects the scan started by a click.
    bool completed() const { return page->scanCubit().state().is<app::ScanNetworkDevicesCompleted>(); }

    // Runs the animations to their end (the spinner keeps turning) and lets what follows run.
    void settle(QWidget &)
    {
        // Finishing every animation leaves the spinner running, as the comment above says, and the
        // drain then runs what the finished animations posted.
        animations.finishAll();
        drain();
    }

    // First, so it drives every animation made after it.
    testsupport::AnimationDriver animations;
    // Supplies the provider, analytics, haptics, URL opener and appearance that the tests inspect
    // or drive.
    testsupport::TestCubits cubits;
    // English strings, so texts can be compared with l10n's own messages.
    const app::AppLocalizations &l10n = app::lookupAppLocalizations(QLocale(QLocale::English));
    QWidget window;
    std::unique_ptr<DeviceScan> page;
};

TEST_F(DeviceScanTest, GetStartedShowsProgressThenTheDevicesFound)
{
    agent(10, FakeScanAgent::answer(QStringLiteral("Office"), QStringLiteral("AA:BB:CC:DD:EE:10"), address(10)));
    agent(20, FakeScanAgent::answer(QStringLiteral("Den"), QStringLiteral("AA:BB:CC:DD:EE:20"), address(20)));
    DeviceScan &scan = open();
    EXPECT_EQ(scan.switcher()->kind(), QStringLiteral("introduction"));
    ASSERT_TRUE(scan.getStartedButton());
    EXPECT_TRUE(scan.downloadButton()->isVisible());

    QTest::mouseClick(scan.getStartedButton(), Qt::LeftButton);
    // The click plays one selection haptic, and the first analytics event is the page's
    // get-started event.
    EXPECT_EQ(cubits.haptics->played, QStringList{QStringLiteral("selectionClick")});
    EXPECT_EQ(cubits.analytics->eventNames().first(), QStringLiteral("scanning_devices_get_started"));
    EXPECT_EQ(scan.switcher()->kind(), QStringLiteral("results"));
    ASSERT_TRUE(scan.progress());
    // Visibility is applied through posted events, so it is checked only after a drain.
    drain();
    EXPECT_TRUE(scan.progress()->isVisible());

    ASSERT_TRUE(testsupport::runUntil([&] { return completed(); }, 15s));
    settle(scan);
    // Names carry each agent's address, and the sorted list puts "Den" before "Office".
    EXPECT_EQ(rowNames(), (QStringList{QStringLiteral("Den (%1)").arg(address(20)),
                                       QStringLiteral("Office (%1)").arg(address(10))}));
    // On completion the progress indicator is gone, pull-to-refresh remains, and with rows present
    // no empty label exists.
    EXPECT_FALSE(scan.progress());
    ASSERT_TRUE(scan.refresh());
    EXPECT_FALSE(scan.emptyLabel());
}

TEST_F(DeviceScanTest, RowsKeepTheirHeightWhileTheScanRunsAndThoseBelowThePageAreClipped)
{
    // More results than the page holds, found while the silent hosts keep the scan running.
    constexpr int found = 16;
    // Hosts 10 to 25; zero-padded names such as "PC 03" keep text order the same as number order.
    for (int i = 0; i < found; ++i)
        agent(10 + i, FakeScanAgent::answer(QStringLiteral("PC %1").arg(i, 2, 10, QLatin1Char('0')),
                                            QStringLiteral("AA:BB:CC:DD:EE:%1").arg(10 + i), address(10 + i)));
    // A three-second connect timeout keeps probes of hosts without an agent pending after all
    // sixteen rows arrive.
    DeviceScan &scan = open(std::nullopt, 3000ms);
    QTest::mouseClick(scan.getStartedButton(), Qt::LeftButton);
    // Stops at completion too, so the assert below can report a scan that finished too early
    // instead of timing out.
    ASSERT_TRUE(testsupport::runUntil([&] { return completed() || scan.resultRows().size() == found; }, 10s));
    ASSERT_FALSE(completed()) << "the scan ended before the rows could be seen in progress";
    settle(scan);

    // Window-relative rectangles sorted top to bottom, whatever order resultRows holds.
    const auto rowsOnWindow = [&] {
        std::vector<QRect> rects;
        for (const auto &row : scan.resultRows())
            rects.push_back(QRect(row->mapTo(&window, QPoint(0, 0)), row->size()));
        std::sort(rects.begin(), rects.end(), [](const QRect &a, const QRect &b) { return a.top() < b.top(); });
        return rects;
    };
    // Every row is expected at the first row's hinted height, with consecutive tops exactly that
    // far apart, so there is no gap between rows.
    const int natural = scan.resultRows().first()->sizeHint().height();
    const std::vector<QRect> running = rowsOnWindow();
    for (size_t i = 0; i < running.size(); ++i) {
        EXPECT_EQ(running[i].height(), natural) << "row " << i;
        if (i > 0) {
            EXPECT_EQ(running[i].top() - running[i - 1].top(), natural) << "row " << i;
        }
    }
    // The page's bottom edge in window coordinates; a row starting below it cannot be visible.
    const int pageBottom = scan.mapTo(&window, QPoint(0, scan.height())).y();
    EXPECT_GT(running.back().top(), pageBottom) << "the last rows lie below the page, clipped";
    ASSERT_TRUE(scan.progress());
    // QRect::bottom() is top + height - 1, so the indicator starting at bottom + 1 sits on the
    // very next pixel row.
    EXPECT_EQ(scan.progress()->mapTo(&window, QPoint(0, 0)).y(), running.back().bottom() + 1)
        << "the progress indicator follows the last row";

    ASSERT_TRUE(testsupport::runUntil([&] { return completed(); }, 15s));
    settle(scan);
    // Completion must not resize the rows.
    for (const QRect &row : rowsOnWindow())
        EXPECT_EQ(row.height(), natural);
}

TEST_F(DeviceScanTest, APickedResultCancelsTheScanAndOpensThePrefilledFormInItsFolder)
{
    agent(10, FakeScanAgent::answer(QStringLiteral("Office"), QStringLiteral("AA:BB:CC:DD:EE:10"), address(10)));
    // Keeps the scan running: it never answers.
    agent(20, {}, false);
    // A ScanDevicesState with group 7 stands for entering the scan from that folder; the picked
    // device must come back with it.
    auto &management = cubits.provider.get<app::DeviceManagementCubit>();
    management.push(makeState<app::ScanDevicesState>(qint64(7)));
    DeviceScan &scan = open(std::nullopt, 5s);
    // Sockets only: the files a page's first paint opens (fonts, pictures) stay open.
    drain();
    // Baseline taken after the first paint and before the scan opens any socket.
    const int descriptors = testsupport::openSocketCount();
    QTest::mouseClick(scan.getStartedButton(), Qt::LeftButton);
    // Only host 10 answers, so one row means the scan is still waiting on the silent host 20.
    ASSERT_TRUE(testsupport::runUntil([&] { return scan.resultRows().size() == 1; }, 10s));
    drain();

    // Clicking the row must replace the management state with an add form.
    QTest::mouseClick(scan.resultRows().first(), Qt::LeftButton);
    const auto *add = management.state().as<app::AddDeviceState>();
    ASSERT_TRUE(add);
    // The folder's id 7 is carried over from the ScanDevicesState pushed above.
    EXPECT_EQ(add->groupId, std::optional<qint64>(7));
    ASSERT_TRUE(add->device);
    EXPECT_EQ(add->device->name(), QStringLiteral("Office (%1)").arg(address(10)));
    EXPECT_EQ(add->device->macAddress().id, QStringLiteral("AA:BB:CC:DD:EE:10"));
    // The scan has stopped: every connection it held is closed.
    EXPECT_TRUE(testsupport::runUntil([&] { return testsupport::openSocketCount() <= descriptors; }, 2s))
        << testsupport::openSocketCount() << " open, " << descriptors << " before";
}

TEST_F(DeviceScanTest, LeavingMidScanLeavesNoSocketOpen)
{
    // A silent agent at host 20 keeps the scan from finishing on its own.
    agent(20, {}, false);
    DeviceScan &scan = open(std::nullopt, 5s);
    drain();
    const int descriptors = testsupport::openSocketCount();
    QTest::mouseClick(scan.getStartedButton(), Qt::LeftButton);
    // More than five sockets above the baseline shows probes are underway when the page goes.
    ASSERT_TRUE(testsupport::runUntil([&] { return testsupport::openSocketCount() > descriptors + 5; }, 5s));
    page.reset();
    EXPECT_TRUE(testsupport::runUntil([&] { return testsupport::openSocketCount() <= descriptors; }, 2s))
        << testsupport::openSocketCount() << " open, " << descriptors << " before";
}

TEST_F(DeviceScanTest, NoDevicesFoundThenAPullScansAgain)
{
    // No private subnet to scan: the scan completes at once, empty.
    DeviceScan &scan = open(WifiAddresses{std::nullopt, std::nullopt, std::nullopt});
    QTest::mouseClick(scan.getStartedButton(), Qt::LeftButton);
    ASSERT_TRUE(testsupport::runUntil([&] { return completed(); }, 5s));
    settle(scan);
    ASSERT_TRUE(scan.emptyLabel());
    EXPECT_TRUE(scan.emptyLabel()->isVisible());
    EXPECT_EQ(scan.emptyLabel()->text(), l10n.noDevicesFound());
    // The number of scans started so far, so the refresh's own scan can be told apart.
    const int scans = int(cubits.analytics->eventNames().count(QStringLiteral("scanning_devices")));

    // A touchpad pull down at the top, past the trigger, then let go.
    QWidget *viewport = scan.resultsArea()->viewport();
    // Sends a touchpad wheel event in the given phase with a pixel delta of dy and an angle delta
    // three times that, not inverted, directly to the viewport.
    const auto scroll = [viewport](Qt::ScrollPhase phase, int dy) {
        QWheelEvent event(QPointF(20, 20), viewport->mapToGlobal(QPointF(20, 20)), QPoint(0, dy), QPoint(0, dy * 3),
                          Qt::NoButton, Qt::NoModifier, phase, false);
        QApplication::sendEvent(viewport, &event);
    };
    scroll(Qt::ScrollBegin, 0);
    // Up to 200 steps of 10 pixels, stopping as soon as the control arms.
    for (int i = 0; i < 200 && scan.refresh()->phase() != platform::ui::PullToRefresh::Phase::Armed; ++i)
        scroll(Qt::ScrollUpdate, 10);
    ASSERT_EQ(scan.refresh()->phase(), platform::ui::PullToRefresh::Phase::Armed);
    // Releasing an armed pull should log the refresh event and start one more scan.
    scroll(Qt::ScrollEnd, 0);
    ASSERT_TRUE(testsupport::runUntil(
        [&] { return cubits.analytics->eventNames().contains(QStringLiteral("refresh_scan_devices_list")); }, 2s));
    ASSERT_TRUE(testsupport::runUntil(
        [&] { return cubits.analytics->eventNames().count(QStringLiteral("scanning_devices")) == scans + 1; }, 2s));
    // The refreshed scan sees the same empty Wi-Fi reading, so it completes empty again.
    ASSERT_TRUE(testsupport::runUntil([&] { return completed(); }, 5s));
    settle(scan);
    EXPECT_TRUE(scan.emptyLabel());
}

TEST_F(DeviceScanTest, DownloadAndTheCompanionLinkOpenTheCompanionsPage)
{
    DeviceScan &scan = open(WifiAddresses{std::nullopt, std::nullopt, std::nullopt});
    // The companion link is the website address with a fragment appended; both controls must open
    // exactly this URL.
    const QUrl companion(app::PelzuWebsiteUrlFactory::url() + QStringLiteral("#pelzu-companion"));
    // Download plays the selection haptic, unlike the text link below.
    QTest::mouseClick(scan.downloadButton(), Qt::LeftButton);
    EXPECT_EQ(cubits.urlOpener->opened, QList<QUrl>{companion});
    EXPECT_EQ(cubits.haptics->played, QStringList{QStringLiteral("selectionClick")});

    QTest::mouseClick(scan.getStartedButton(), Qt::LeftButton);
    ASSERT_TRUE(testsupport::runUntil([&] { return completed(); }, 5s));
    settle(scan);
    cubits.haptics->played.clear();
    // Pulls the href out of the label's rich text and emits linkActivated with it, as a click on
    // the link would.
    const auto match = QRegularExpression(QStringLiteral("href=\"([^\"]+)\"")).match(scan.companionLine()->text());
    ASSERT_TRUE(match.hasMatch());
    Q_EMIT scan.companionLine()->linkActivated(match.captured(1));
    EXPECT_EQ(cubits.urlOpener->opened, (QList<QUrl>{companion, companion}));
    // The link plays no haptic, yet both it and Download log the open event, giving a count of 2.
    EXPECT_TRUE(cubits.haptics->played.isEmpty());
    EXPECT_EQ(cubits.analytics->eventNames().count(QStringLiteral("open_pelzu_companion")), 2);
}

// The introduction in both themes: "Download" swaps to the theme's text colour,
// "Get started" keeps the brand gradient.
TEST_F(DeviceScanTest, IntroductionLooksInBothThemes)
{
    DeviceScan &scan = open();
    for (const Brightness brightness : {Brightness::Light, Brightness::Dark}) {
        const bool dark = brightness == Brightness::Dark;
        SCOPED_TRACE(dark ? "dark" : "light");
        // A brightness change must restyle the page; settle lets the change finish before the
        // shot.
        cubits.appearance->setBrightness(brightness);
        settle(scan);
        const app::AppTheme &theme = dark ? app::darkTheme() : app::lightTheme();
        // The page paints nothing of its own: the panel's sheet shows through.
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, theme.cardColor);
        window.setPalette(palette);
        window.setAutoFillBackground(true);
        // Captures the window to an image under a per-theme name for the pixel checks below.
        const QImage image =
            uitest::shot(window, QStringLiteral("scan-introduction-%1").arg(dark ? u"dark" : u"light"));

        // The picture at its width; its disc spans 220 of the drawing's 320 units.
        const QRectF picture = pictureOnWindow(scan);
        // At 230 wide the disc is expected to span about 230 * 220 / 320 ≈ 158 pixels, within 3.
        EXPECT_NEAR(picture.width(), 230, 0.5);
        // The left and right extent of non-background pixels on the picture's centre row.
        const auto [left, right] = uitest::drawnSpan(image, qRound(picture.center().y()), theme.cardColor);
        EXPECT_NEAR(right - left + 1, picture.width() * 220 / 320, 3) << left << ".." << right;

        const app::GradientButton *download = scan.downloadButton();
        // A point inside Download that must be painted in the theme's text colour.
        const QPoint downloadCentre = download->mapTo(&window, QPoint(12, 23));
        EXPECT_EQ(image.pixel(downloadCentre), theme.textColor.rgb());

        const app::GradientButton *start = scan.getStartedButton();
        // The button's face, taken as its top 47 pixels across its full width.
        const QRectF face(start->mapTo(&window, QPoint(0, 0)), QSizeF(start->width(), 47));
        const QColor blue = QColor::fromRgba(app::colors::brandBlue);
        const QColor purple = QColor::fromRgba(app::colors::brandPurple);
        // Samples 8 pixels in from each side at the face's vertical centre.
        for (const qreal x : {face.left() + 8, face.right() - 8}) {
            const QPointF point(x, face.center().y());
            const QRgb seen = image.pixel(point.toPoint());
            const QPointF diagonal = face.bottomRight() - face.topLeft();
            const QPointF offset = point - face.topLeft();
            // Projects the point onto the face's top-left to bottom-right diagonal, giving t near
            // 0 at the left sample and near 1 at the right, where the gradient should be blended
            // between blue and purple.
            const qreal t = (offset.x() * diagonal.x() + offset.y() * diagonal.y()) /
                            (diagonal.x() * diagonal.x() + diagonal.y() * diagonal.y());
            const auto lerp = [t](int a, int b) { return qRound(a + (b - a) * t); };
            const QRgb expected = qRgb(lerp(blue.red(), purple.red()), lerp(blue.green(), purple.green()),
                                       lerp(blue.blue(), purple.blue()));
            // A summed channel difference of up to 12 allows for rounding and antialiasing.
            EXPECT_LE(qAbs(qRed(seen) - qRed(expected)) + qAbs(qGreen(seen) - qGreen(expected)) +
                          qAbs(qBlue(seen) - qBlue(expected)),
                      12);
        }
    }
}

// The introduction's picture is 230 wide wherever the page has room for it (a
// short page scrolls instead), as wide as the page where it has not, and
// always stands above the title.
TEST_F(DeviceScanTest, IntroductionPictureKeepsItsWidthWhileThereIsRoom)
{
    struct Case
    {
        QSize window;
        qreal pictureWidth;
    };
    // A short 390x420 window keeps 230 because the page scrolls; at 200 wide the picture narrows
    // to the page's width.
    const Case cases[] = {
        {QSize(390, 844), 230},
        {QSize(700, 900), 230},
        {QSize(390, 420), 230},
        {QSize(200, 844), 200},
    };
    DeviceScan &scan = open();
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.window.width() << "x" << c.window.height());
        // Both the window and the page are resized, since the page is not laid out inside the
        // window.
        window.resize(c.window);
        scan.resize(c.window);
        settle(scan);
        const app::OnboardingStep *step = scan.introductionStep();
        const QRectF picture = pictureOnWindow(scan);
        // Checks the width and the 240/320 aspect and places the picture relative to the step and
        // the title.
        uitest::expectPicture(picture, c.pictureWidth, 240.0 / 320, *step, *step->title(), window);
        // Its slot is no higher than the picture: the title follows at the step's gap.
        EXPECT_NEAR(step->title()->mapTo(&window, QPoint(0, 0)).y() - picture.bottom(),
                    app::styles::onboardingStep.gapLarge, 1);
    }
}

// A box too short for the whole introduction step: the title and the text keep
// their full height and the picture shrinks, in proportion, into what is left.
TEST_F(DeviceScanTest, AShortIntroductionStepShrinksThePictureBeforeItsTexts)
{
    app::DeviceScanStyle style = app::styles::deviceScan;
    // A 250-pixel cap that is too short for the whole step at the narrow width below.
    style.stepMaxHeight = 250;
    DeviceScan &scan = open(std::nullopt, 300ms, style);
    // Narrow, so the text takes several lines more than at full width.
    window.resize(200, 844);
    scan.resize(window.size());
    settle(scan);
    const app::OnboardingStep *step = scan.introductionStep();
    // The step fills exactly its capped height.
    EXPECT_EQ(step->height(), style.stepMaxHeight);
    const QLabel *title = step->title();
    const QLabel *text = step->description();
    // Title and text each get the full height their width needs, so only the picture gives way.
    EXPECT_EQ(title->height(), title->heightForWidth(title->width()));
    EXPECT_EQ(text->height(), text->heightForWidth(text->width()));
    // geometry().bottom() is height - 1 inclusive, so the text's last pixel row is the step's last
    // row.
    EXPECT_EQ(text->geometry().bottom(), step->height() - 1) << "the text ends with the box";

    const QRectF picture = pictureOnWindow(scan);
    const int titleTop = title->mapTo(&window, QPoint(0, 0)).y();
    const int stepTop = step->mapTo(&window, QPoint(0, 0)).y();
    // At full size the picture is 230 * 240 / 320 = 172 pixels high in integer maths; it must end
    // up below 152.
    EXPECT_LT(picture.height(), 230 * 240 / 320 - 20) << "smaller than at full size";
    // The shrunk picture keeps the drawing's 320:240 proportions, within 0.02.
    EXPECT_NEAR(picture.width() / picture.height(), 320.0 / 240, 0.02);
    // It fills the rest: from the top of the box to the gap above the title.
    EXPECT_NEAR(picture.top(), stepTop, 1);
    // The picture's bottom sits the large gap above the title's top.
    EXPECT_NEAR(picture.bottom(), titleTop - app::styles::onboardingStep.gapLarge, 1);
}
