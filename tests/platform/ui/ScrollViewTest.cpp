/*
 * Exercises the fading-edge scroll area and the helpers built on it through real Qt events. It
 * covers the rendered edge fades, touchpad, wheel and touch overscroll with its spring-back, touch
 * versus mouse drags, swipe rows nested in the list, the thin scroll indicator, and
 * pull-to-refresh. The fixture puts a 200x200 area holding 1000 px of white content on a black
 * window, so any fade shows as dark pixels against white. The AnimationDriver comes first in the
 * fixture, so tests call finishAll to end motion before checking the settled state.
 * PullToRefreshTest reuses the fixture and attaches a PullToRefresh to the same area.
 */
#include "platform/ui/EdgeOverscroll.h"
#include "platform/ui/FadingEdgeScrollArea.h"
#include "platform/ui/FadingEdges.h"
#include "platform/ui/PullToRefresh.h"
#include "platform/ui/ScrollIndicator.h"
#include "platform/ui/SwipeController.h"
#include "platform/ui/SwipeGroup.h"
#include "platform/ui/SwipeRow.h"
#include "support/AnimationDriver.h"
#include "support/EventLoop.h"
#include "support/UiTestSupport.h"

#include <QApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace platform::ui;
using namespace std::chrono_literals;

namespace {

// Builds a new parentless widget painted solid in `color` and at least `height` px tall; callers
// hand it to a layout, a parent or setWidget.
QWidget *filled(const QColor &color, int height)
{
    auto *widget = new QWidget;
    // Without auto-fill a plain QWidget paints nothing, so the palette colour would never reach
    // the screenshots the tests read.
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
    widget->setMinimumHeight(height);
    return widget;
}

// A touchpad scroll step over `area`'s viewport: positive `dy` scrolls towards the top.
void scroll(QAbstractScrollArea &area, Qt::ScrollPhase phase, int dy)
{
    QWidget *viewport = area.viewport();
    // The pixel delta carries `dy` and the angle delta three times as much; the phase tells the
    // area whether a gesture begins, continues or ends, and Qt::NoScrollPhase imitates a plain
    // mouse wheel.
    QWheelEvent event(QPointF(20, 20), viewport->mapToGlobal(QPointF(20, 20)), QPoint(0, dy), QPoint(0, dy * 3),
                      Qt::NoButton, Qt::NoModifier, phase, false);
    // sendEvent delivers synchronously, so the area has handled the step by the time scroll
    // returns.
    QApplication::sendEvent(viewport, &event);
}

class FadingScrollTest : public ::testing::Test
{
protected:
    // First, so every animation the fixture starts runs on test time.
    testsupport::AnimationDriver animations;

    // The window and the fade colour are both black, so a faded edge reads as a low red channel
    // over the white content.
    FadingScrollTest()
    {
        window.resize(200, 200);
        window.setAutoFillBackground(true);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, Qt::black);
        window.setPalette(palette);
        area = new FadingEdgeScrollArea(QColor(Qt::black), &window);
        area->setGeometry(0, 0, 200, 200);
        // With the bar off, the viewport spans the whole 200 px width and column 100 lies over
        // content.
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setWidget(filled(Qt::white, 1000));
        window.show();
    }

    // Takes a fresh screenshot and returns the red channel at column 100, row y: 255 over plain
    // white content, near 0 where the edge has faded fully to black.
    int shade(int y) { return uitest::shot(window, QStringLiteral("fading-scroll")).pixelColor(100, y).red(); }

    QWidget window;
    FadingEdgeScrollArea *area;
};

// At value 0 only the bottom should fade, at 400 both ends, and at the maximum only the top,
// because content lies beyond exactly those ends.
TEST_F(FadingScrollTest, FadesOnlyTheEndsBeyondWhichContentLies)
{
    QScrollBar *bar = area->verticalScrollBar();
    struct Case
    {
        int value;
        bool top;
        bool bottom;
    };
    // bar->maximum() is read once, when the list is built; it depends on the content and viewport
    // sizes, not on the value set in the loop.
    for (const Case c : {Case{0, false, true}, Case{400, true, true}, Case{bar->maximum(), true, false}}) {
        bar->setValue(c.value);
        EXPECT_EQ(area->fadingEdges()->isTopFading(), c.top) << c.value;
        EXPECT_EQ(area->fadingEdges()->isBottomFading(), c.bottom) << c.value;
        const QImage image = uitest::shot(window, QStringLiteral("fading-scroll-%1").arg(c.value));
        // The middle is plain; each fading end goes to the background over the last 20 px (a tenth).
        EXPECT_EQ(image.pixelColor(100, 100).red(), 255);
        // Rows 25 and 175 lie just outside the 20 px bands (rows 0–19 and 180–199), so they must
        // stay full white.
        EXPECT_EQ(image.pixelColor(100, 25).red(), 255);
        EXPECT_EQ(image.pixelColor(100, 175).red(), 255);
        if (c.top) {
            EXPECT_LT(image.pixelColor(100, 0).red(), 20) << c.value;
            // Row 10 is halfway through a 20 px fade from black to white, so red should be about
            // 128, give or take 20.
            EXPECT_NEAR(image.pixelColor(100, 10).red(), 128, 20) << c.value;
        } else {
            EXPECT_EQ(image.pixelColor(100, 0).red(), 255) << c.value;
        }
        if (c.bottom) {
            EXPECT_LT(image.pixelColor(100, 199).red(), 20) << c.value;
        } else {
            EXPECT_EQ(image.pixelColor(100, 199).red(), 255) << c.value;
        }
    }
}

// 50 px of content fits in the 200 px viewport, so no content lies past either end; swapping the
// widget must recompute both flags.
TEST_F(FadingScrollTest, ShortContentDoesNotFade)
{
    area->setWidget(filled(Qt::white, 50));
    EXPECT_FALSE(area->fadingEdges()->isTopFading());
    EXPECT_FALSE(area->fadingEdges()->isBottomFading());
}

// At value 0, upward steps cannot scroll, so the 3 × 20 px all go into a top pull.
TEST_F(FadingScrollTest, TouchpadPullPastTheTopBouncesBack)
{
    EdgeOverscroll *overscroll = area->overscroll();
    QSignalSpy released(overscroll, &EdgeOverscroll::released);
    const QRect home = area->viewport()->geometry();
    scroll(*area, Qt::ScrollBegin, 0);
    for (int i = 0; i < 3; ++i)
        scroll(*area, Qt::ScrollUpdate, 20);
    // The pull meets resistance: less than the 60 px the fingers moved.
    const qreal pulled = overscroll->overscroll();
    EXPECT_GT(pulled, 20);
    EXPECT_LT(pulled, 60);
    // The viewport is pushed down by the pull rounded to whole pixels; for example, a pull of 37.4
    // moves it 37 px.
    EXPECT_EQ(area->viewport()->y(), home.y() + int(std::round(pulled)));
    EXPECT_EQ(area->verticalScrollBar()->value(), 0);

    // The end of the gesture releases the pull once, passing the amount pulled; finishAll then
    // lets the spring-back run to rest.
    scroll(*area, Qt::ScrollEnd, 0);
    ASSERT_EQ(released.count(), 1);
    EXPECT_DOUBLE_EQ(released.at(0).at(0).toDouble(), pulled);
    animations.finishAll();
    EXPECT_EQ(overscroll->overscroll(), 0.0);
    EXPECT_EQ(area->viewport()->geometry(), home);
}

// setOverscrollEdges(false, true) switches off only the top, so the +40 step at value 0 must leave
// no overscroll at all.
TEST_F(FadingScrollTest, TopSwitchedOffStopsExactlyAtTheTopButTheBottomBounces)
{
    area->setOverscrollEdges(false, true);
    scroll(*area, Qt::ScrollBegin, 0);
    scroll(*area, Qt::ScrollUpdate, 40);
    EXPECT_EQ(area->overscroll()->overscroll(), 0.0);
    scroll(*area, Qt::ScrollEnd, 0);

    // Away from the ends the wheel scrolls as usual.
    area->verticalScrollBar()->setValue(300);
    scroll(*area, Qt::ScrollBegin, 0);
    // From value 300 a −40 step has room to scroll, so the value grows and nothing is pulled.
    scroll(*area, Qt::ScrollUpdate, -40);
    scroll(*area, Qt::ScrollEnd, 0);
    EXPECT_GT(area->verticalScrollBar()->value(), 300);
    EXPECT_EQ(area->overscroll()->overscroll(), 0.0);

    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    scroll(*area, Qt::ScrollBegin, 0);
    scroll(*area, Qt::ScrollUpdate, -40);
    // Pulls past the bottom are reported as negative overscroll, and top pulls as positive.
    EXPECT_LT(area->overscroll()->overscroll(), 0.0);
    scroll(*area, Qt::ScrollEnd, 0);
    animations.finishAll();
    EXPECT_EQ(area->overscroll()->overscroll(), 0.0);
}

// 50 px of content leaves no scroll range, yet the −30 step must still pull past the bottom.
TEST_F(FadingScrollTest, ShortContentStillBouncesAndAWheelWithoutPhasesSpringsBackAfterAPause)
{
    area->setWidget(filled(Qt::white, 50));
    scroll(*area, Qt::NoScrollPhase, -30);
    EXPECT_LT(area->overscroll()->overscroll(), 0.0);
    // A phaseless wheel never sends ScrollEnd, so the pull must end by itself; runUntil keeps the
    // event loop running for up to 2 s until it does.
    EXPECT_TRUE(testsupport::runUntil([&] { return !area->overscroll()->isPulling(); }, 2s));
    animations.finishAll();
    EXPECT_EQ(area->overscroll()->overscroll(), 0.0);
}

TEST_F(FadingScrollTest, AFingerScrollsAndPullsPastTheEndsButAMouseDragDoesNot)
{
    QScrollBar *bar = area->verticalScrollBar();
    bar->setValue(300);
    // Starting from value 300, moving the finger up 100 px scrolls exactly 100 px, to 400.
    uitest::touchDrag(&window, QPoint(100, 150), QPoint(100, 50), 5);
    EXPECT_EQ(bar->value(), 400);

    // The same motion with the mouse is delivered to the content as a press and drag, and the test
    // expects no scrolling.
    uitest::drag(area->widget(), &window, QPoint(100, 150), QPoint(100, 50), 5, 100);
    EXPECT_EQ(bar->value(), 400) << "the mouse presses, it does not scroll";

    // Down past the top: the rest of the way is a pull that springs back.
    QSignalSpy released(area->overscroll(), &EdgeOverscroll::released);
    // Dragging 160 px down from 400 scrolls to 240, still short of the top, so no pull is
    // released.
    uitest::touchDrag(&window, QPoint(100, 20), QPoint(100, 180), 8);
    EXPECT_EQ(bar->value(), 240);
    EXPECT_EQ(released.count(), 0) << "not at the top yet";
    bar->setValue(0);
    // Starting from the top, every px the finger travels goes into the pull while the value stays
    // at 0; the release emits released once.
    QTest::touchEvent(&window, uitest::touchscreen()).press(0, QPoint(100, 20), &window);
    for (int y = 40; y <= 160; y += 20)
        QTest::touchEvent(&window, uitest::touchscreen()).move(0, QPoint(100, y), &window);
    EXPECT_GT(area->overscroll()->overscroll(), 20);
    EXPECT_EQ(bar->value(), 0);
    QTest::touchEvent(&window, uitest::touchscreen()).release(0, QPoint(100, 160), &window);
    EXPECT_EQ(released.count(), 1);
    animations.finishAll();
    EXPECT_EQ(area->overscroll()->overscroll(), 0.0);
}

// Twenty rows of 60 px (1200 px in all), each with one "Edit" action on an end pane 0.3 of the
// row's width, sit in the scrolling list.
TEST_F(FadingScrollTest, SwipeRowsInsideTakeSidewaysFingersAndTheListTakesTheRest)
{
    SwipeGroup group;
    auto *list = new QWidget;
    auto *layout = new QVBoxLayout(list);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    SwipeRowConfig config;
    config.endPane = SwipeActionPane{.extentRatio = 0.3, .actions = {}, .dismissal = std::nullopt};
    config.endPane->actions.push_back(SwipeAction{.label = QStringLiteral("Edit"), .background = Qt::black});
    for (int i = 0; i < 20; ++i) {
        auto *row = new SwipeRow(&group);
        row->setKey(QString::number(i));
        row->setConfig(config);
        QWidget *content = filled(Qt::white, 60);
        new QPushButton(QStringLiteral("row"), content);
        row->setContent(content);
        layout->addWidget(row);
    }
    area->setWidget(list);
    // The group is tied to the area, so scrolling the list is what closes an open row at the end
    // of this test.
    group.closeOnScroll(area);
    // Lets the layout give the rows their geometry before touches hit them.
    QCoreApplication::processEvents();

    // The 100 px move to the left (2 px down) over row 0 opens it to offset −0.3, the end pane's
    // extent, and leaves the list unscrolled.
    uitest::touchDrag(&window, QPoint(150, 30), QPoint(50, 32), 5);
    animations.finishAll();
    ASSERT_NE(group.find(QStringLiteral("0")), nullptr);
    EXPECT_NEAR(group.find(QStringLiteral("0"))->offset(), -0.3, 1e-9);
    EXPECT_EQ(area->verticalScrollBar()->value(), 0);

    // The mostly vertical 90 px move (2 px sideways) goes to the list, which scrolls 1:1 to 90;
    // the test expects find to return null for row 0's key once that row has closed.
    uitest::touchDrag(&window, QPoint(100, 150), QPoint(102, 60), 5);
    EXPECT_EQ(area->verticalScrollBar()->value(), 90);
    animations.finishAll();
    EXPECT_EQ(group.find(QStringLiteral("0")), nullptr) << "the open row closed as the list scrolled";
}

TEST_F(FadingScrollTest, AThinIndicatorOverTheContentShowsWhileItScrollsInsteadOfAScrollBar)
{
    // A fresh area, as the pages make it: no desktop scroll bar, the content the full width.
    FadingEdgeScrollArea fresh(QColor(Qt::black), &window);
    // Unlike the fixture's area, this one keeps its default scroll bar policy, yet the test
    // expects no visible bar and content the full 200 px wide.
    fresh.setGeometry(0, 0, 200, 200);
    fresh.setWidget(filled(Qt::white, 1000));
    fresh.show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(fresh.verticalScrollBar()->isVisible());
    EXPECT_EQ(fresh.viewport()->width(), 200);
    EXPECT_EQ(fresh.widget()->width(), 200);
    ScrollIndicator *indicator = fresh.scrollIndicator();
    EXPECT_FALSE(indicator->isVisible()) << "nothing shown at rest";

    // Changing the value counts as scrolling, so the indicator appears at full opacity and lets
    // mouse events pass through to the content.
    fresh.verticalScrollBar()->setValue(400);
    EXPECT_TRUE(indicator->isVisible());
    EXPECT_EQ(indicator->opacity(), 1);
    EXPECT_TRUE(indicator->testAttribute(Qt::WA_TransparentForMouseEvents));
    // A thumb a fifth of the track long (200 of 1000 shown), two fifths of the way down.
    const QRectF thumb = indicator->thumbRect().translated(indicator->pos());
    EXPECT_LE(thumb.width(), 4);
    EXPECT_GE(thumb.left(), 200 - 6);
    EXPECT_NEAR(thumb.height(), 196 * 0.2, 1);
    // The track is 196 px, inset 2 px at each end. The thumb is 196 × 0.2 = 39.2 px long, and 400
    // of the 800 px range puts it halfway along the free travel: 2 + (196 − 39.2) × 0.5 = 80.4.
    EXPECT_NEAR(thumb.top(), 2 + (196 - 196 * 0.2) * 0.5, 1);
    const QImage image = uitest::shot(window, QStringLiteral("scroll-indicator"));
    // The thumb's centre differs from white, while 2 px to its left the content shows unchanged.
    EXPECT_NE(image.pixelColor(int(thumb.center().x()), int(thumb.center().y())), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(int(thumb.left()) - 2, int(thumb.center().y())), QColor(Qt::white))
        << "only the thin thumb covers the content";

    // It fades once the scrolling stops, and content that fits has no thumb.
    animations.finishAll();
    // Once the fade-out animation finishes, the indicator hides; content that fits then gives an
    // empty thumb, and it stays hidden.
    EXPECT_FALSE(indicator->isVisible());
    fresh.setWidget(filled(Qt::white, 50));
    animations.finishAll();
    EXPECT_TRUE(indicator->thumbRect().isEmpty());
    EXPECT_FALSE(indicator->isVisible());
}

class PullToRefreshTest : public FadingScrollTest
{
protected:
    // Every test in this suite starts with a PullToRefresh attached to the fixture's area.
    PullToRefreshTest()
        : refresh(new PullToRefresh(area))
    {
    }

    // Touchpad steps down at the top until `enough` holds (or 200 steps).
    void pullUntil(const std::function<bool()> &enough)
    {
        scroll(*area, Qt::ScrollBegin, 0);
        // Checking `enough` before each step stops at the first step that satisfies it; ScrollEnd
        // is left to the caller, so the pulled state can be checked before the release.
        for (int i = 0; i < 200 && !enough(); ++i)
            scroll(*area, Qt::ScrollUpdate, 10);
    }

    PullToRefresh *refresh;
};

// Arming needs at least 80 px of pull, and only the release asks for a refresh, exactly once.
TEST_F(PullToRefreshTest, APullPastTheTriggerRefreshesOnce)
{
    QSignalSpy requested(refresh, &PullToRefresh::refreshRequested);
    pullUntil([&] { return refresh->phase() == PullToRefresh::Phase::Armed; });
    ASSERT_EQ(refresh->phase(), PullToRefresh::Phase::Armed);
    EXPECT_GE(area->overscroll()->overscroll(), 80);
    EXPECT_TRUE(refresh->indicator()->isVisible());
    EXPECT_EQ(requested.count(), 0) << "nothing until the release";

    scroll(*area, Qt::ScrollEnd, 0);
    EXPECT_EQ(requested.count(), 1);
    EXPECT_EQ(refresh->phase(), PullToRefresh::Phase::Refreshing);
    animations.finishAll();
    // The disc stays 40 px down while it refreshes, even though the content itself springs back to
    // 0.
    EXPECT_EQ(refresh->discTop(), 40) << "resting at the displacement";
    EXPECT_EQ(area->overscroll()->overscroll(), 0.0) << "the content springs back meanwhile";

    // The disc: white, with the blue arc on it.
    const QImage image = uitest::shot(window, QStringLiteral("pull-to-refresh"));
    // The disc centre sits at 40 + 20 = 60 px; the pixel 17 px below it is still inside the white
    // disc.
    EXPECT_EQ(image.pixelColor(100, 60 + 17), QColor(0xFFFFFFFF)) << "disc centred 40 + 20 below the top";
    bool arc = false;
    for (int y = 45; y < 75; ++y)
        for (int x = 85; x < 115; ++x)
            arc = arc || uitest::near(image.pixelColor(x, y), QColor(0xFF21A9E4), 12);
    EXPECT_TRUE(arc);

    // Done at once: the disc shrinks away and nothing else is asked.
    refresh->finishRefresh();
    EXPECT_EQ(refresh->phase(), PullToRefresh::Phase::Dismissing);
    animations.finishAll();
    EXPECT_EQ(refresh->phase(), PullToRefresh::Phase::Idle);
    EXPECT_FALSE(refresh->indicator()->isVisible());
    EXPECT_EQ(requested.count(), 1);
    EXPECT_FALSE(animations.anyRunning());
}

TEST_F(PullToRefreshTest, AFingerPullsToRefresh)
{
    QSignalSpy requested(refresh, &PullToRefresh::refreshRequested);
    // About 260 px of finger travel on a list 200 high (the pull stiffens as it goes).
    uitest::touchDrag(&window, QPoint(100, 10), QPoint(100, 300), 29);
    EXPECT_EQ(requested.count(), 1);
    EXPECT_EQ(refresh->phase(), PullToRefresh::Phase::Refreshing);
    refresh->finishRefresh();
    animations.finishAll();
    EXPECT_EQ(refresh->phase(), PullToRefresh::Phase::Idle);
}

TEST_F(PullToRefreshTest, AMouseDraggedDownFromTheTopPullsAsAFingerDoes)
{
    QSignalSpy requested(refresh, &PullToRefresh::refreshRequested);
    QPushButton *button = new QPushButton(QStringLiteral("row"), area->widget());
    button->setGeometry(0, 0, 200, 60);
    button->show();
    QSignalSpy clicked(button, &QPushButton::clicked);
    // The pull starts on a button at the top; the test expects a single refresh and the button's
    // press taken back, so it never clicks.
    uitest::drag(button, &window, QPoint(100, 10), QPoint(100, 300), 29, 10);
    EXPECT_EQ(requested.count(), 1);
    EXPECT_EQ(clicked.count(), 0) << "the pull took the press back from the row";
    refresh->finishRefresh();
    animations.finishAll();

    // Anywhere below the top, and upwards, the mouse stays the content's.
    area->verticalScrollBar()->setValue(300);
    uitest::drag(area->widget(), &window, QPoint(100, 20), QPoint(100, 180), 8, 10);
    uitest::drag(area->widget(), &window, QPoint(100, 180), QPoint(100, 20), 8, 10);
    EXPECT_EQ(area->verticalScrollBar()->value(), 300);
    EXPECT_EQ(area->overscroll()->overscroll(), 0.0);
    EXPECT_EQ(requested.count(), 1);
}

TEST_F(PullToRefreshTest, ThreeQuickWheelNotchesPastTheTopRefresh)
{
    QSignalSpy requested(refresh, &PullToRefresh::refreshRequested);
    const auto notch = [&] {
        QWidget *viewport = area->viewport();
        // An empty pixel delta with 120 of angle delta, and no phase, is one notch of a plain
        // mouse wheel.
        QWheelEvent event(QPointF(20, 20), viewport->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &event);
    };
    for (int i = 0; i < 3; ++i)
        notch();
    EXPECT_EQ(refresh->phase(), PullToRefresh::Phase::Armed);
    // Three notches arm the pull but never end the gesture; the refresh is expected after a pause
    // within 2 s.
    ASSERT_TRUE(testsupport::runUntil([&] { return requested.count() == 1; }, 2s)) << "released after the pause";
    EXPECT_EQ(refresh->phase(), PullToRefresh::Phase::Refreshing);
}

TEST_F(PullToRefreshTest, AShortPullDoesNotRefresh)
{
    QSignalSpy requested(refresh, &PullToRefresh::refreshRequested);
    // A 30 px pull is past 0.3 of the progress yet short of arming, so releasing it refreshes
    // nothing and settles back to Idle.
    pullUntil([&] { return area->overscroll()->overscroll() >= 30; });
    EXPECT_EQ(refresh->phase(), PullToRefresh::Phase::Pulling);
    EXPECT_GT(refresh->pullProgress(), 0.3);
    scroll(*area, Qt::ScrollEnd, 0);
    animations.finishAll();
    EXPECT_EQ(requested.count(), 0);
    EXPECT_EQ(refresh->phase(), PullToRefresh::Phase::Idle);
    EXPECT_FALSE(refresh->indicator()->isVisible());

    // Pulling at the bottom is no refresh either.
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    // Fifty −10 px steps at the maximum pull past the bottom, and a bottom pull never asks for a
    // refresh.
    scroll(*area, Qt::ScrollBegin, 0);
    for (int i = 0; i < 50; ++i)
        scroll(*area, Qt::ScrollUpdate, -10);
    scroll(*area, Qt::ScrollEnd, 0);
    EXPECT_EQ(requested.count(), 0);
}

} // namespace
