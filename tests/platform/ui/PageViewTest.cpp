/*
 * Checks PageView and its PageController on five 300-pixel-wide pages, each holding a button.
 * Drags are replayed as mouse moves with given steps and timings. The AnimationDriver then
 * finishes the snap, and the tests check which whole page the controller settles on. Other tests
 * check that pages follow the pointer, stop hard at both ends, and report pageChanged once for
 * each page reached. They also check that a drag starting on a button never clicks it.
 */
#include "platform/ui/PageView.h"
#include "platform/ui/PageController.h"
#include "support/AnimationDriver.h"
#include "support/UiTestSupport.h"

#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace platform::ui;
using namespace std::chrono_literals;

namespace {

// The AnimationDriver is declared before the view, so it is built first and outlives every
// animation the view starts.
class PageViewTest : public ::testing::Test
{
protected:
    // First, so every animation the fixture starts runs on test time.
    testsupport::AnimationDriver animations;

    // The view fills the 300×400 window, so one page width is 300 pixels and a drag of dx pixels
    // moves the position by dx/300.
    PageViewTest()
    {
        window.resize(300, 400);
        view = new PageView(&window);
        view->setGeometry(window.rect());
        std::vector<QWidget *> pages;
        for (int i = 0; i < 5; ++i) {
            auto *page = new QWidget;
            auto *button = new QPushButton(QStringLiteral("Next %1").arg(i), page);
            // The button sits in the lower part of the page, away from the drag line at y = 100.
            button->setGeometry(50, 300, 200, 40);
            buttons.push_back(button);
            pages.push_back(page);
        }
        view->setPages(pages);
        window.show();
        controller = view->controller();
    }

    // A horizontal drag across the middle of the view (negative: towards later pages).
    void swipe(int dx, int steps, int stepMs, bool release = true)
    {
        // The drag runs from x = 150, the centre, to 150 + dx. Without release the gesture stays
        // open, so the test can inspect the pages mid-drag.
        uitest::drag(view, QPoint(150, 100), QPoint(150 + dx, 100), steps, stepMs, release);
    }

    QWidget window;
    PageView *view;
    PageController *controller;
    std::vector<QPushButton *> buttons;
};

// A drag from startPage and the whole page it must snap to. steps × stepMs sets the gesture's
// speed.
struct PageCase
{
    const char *name;
    int startPage;
    int dx;
    int steps;
    int stepMs;
    int endPage;
};

class PageViewSwipeTest : public PageViewTest, public ::testing::WithParamInterface<PageCase>
{
};

TEST_P(PageViewSwipeTest, SnapsToWholePages)
{
    const PageCase &c = GetParam();
    controller->jumpToPage(c.startPage);
    swipe(c.dx, c.steps, c.stepMs);
    animations.finishAll();
    EXPECT_EQ(controller->position(), c.endPage) << c.name;
    EXPECT_EQ(controller->page(), c.endPage) << c.name;
}

// Slow drags snap by distance: 180/300 = 0.6 of a page turns it, and 100/300 ≈ 0.33 does not. The
// quick 40-pixel flicks over 40 ms turn a page despite their short length, but not past either
// end.
INSTANTIATE_TEST_SUITE_P(Gestures, PageViewSwipeTest,
                         ::testing::Values(PageCase{"slow past half a page", 0, -180, 9, 100, 1},
                                           PageCase{"slow under half a page", 0, -100, 5, 100, 0},
                                           PageCase{"quick flick", 2, -40, 4, 10, 3},
                                           PageCase{"quick flick back", 2, 40, 4, 10, 1},
                                           PageCase{"before the first page", 0, 200, 10, 100, 0},
                                           PageCase{"after the last page", 4, -200, 10, 100, 4},
                                           PageCase{"flick after the last page", 4, -40, 4, 10, 4}),
                         [](const ::testing::TestParamInfo<PageCase> &param) {
                             // Test names may hold only letters and digits, so every other
                             // character becomes an underscore.
                             std::string name = param.param.name;
                             for (char &ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

TEST_F(PageViewTest, StopsHardAtTheEnds)
{
    // A rightward drag on the first page, left unreleased, so the view can be checked while the
    // pointer is still down.
    swipe(150, 10, 100, false);
    EXPECT_EQ(controller->position(), 0.0);
    EXPECT_EQ(view->pages()[0]->x(), 0) << "no pull past the first page";
    // Releases the held button so that the gesture does not stay open after the test.
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(300, 100), 100);
}

TEST_F(PageViewTest, PagesFollowTheDragAndReportEachNewPageOnce)
{
    QSignalSpy changed(controller, &PageController::pageChanged);
    swipe(-90, 9, 100, false);
    // 90 pixels of a 300-pixel page is a position of 0.3. Page 1 then starts at 300 − 90 = 210.
    EXPECT_NEAR(controller->position(), 0.3, 1e-9);
    EXPECT_EQ(view->pages()[0]->x(), -90);
    EXPECT_EQ(view->pages()[1]->x(), 210);
    // No page change is reported while the drag is still in progress.
    EXPECT_EQ(changed.count(), 0);
    // The pointer goes on from x = 60 to −40, a total of 190 pixels, and the release then snaps to
    // page 1.
    QTest::mouseMove(view, QPoint(-40, 100), 100);
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(-40, 100), 100);
    animations.finishAll();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 1);

    // Turned by code across several pages: each page passed is reported.
    changed.clear();
    controller->animateToPage(4, 500ms, QEasingCurve(QEasingCurve::InOutQuad));
    // Nine steps of 50 ms bring the time to 450 ms, and 49 ms more to 499 ms, just short of the
    // 500 ms turn.
    for (int ms = 50; ms < 500; ms += 50)
        animations.advanceBy(50ms);
    animations.advanceBy(49ms);
    EXPECT_LT(controller->position(), 4.0) << "the turn takes 500 ms";
    animations.advanceBy(1ms);
    EXPECT_EQ(controller->position(), 4.0);
    std::vector<int> pages;
    for (const auto &args : changed)
        pages.push_back(args.at(0).toInt());
    // The turn from page 1 to page 4 reports each page it passes once, in order.
    EXPECT_EQ(pages, (std::vector<int>{2, 3, 4}));
    EXPECT_TRUE(view->pages()[4]->isVisible());
    // Pages far from the current one are hidden.
    EXPECT_FALSE(view->pages()[0]->isVisible());
}

TEST_F(PageViewTest, ADragFromAButtonDoesNotClickIt)
{
    QSignalSpy clicked(buttons[0], &QPushButton::clicked);
    QTest::mouseClick(buttons[0], Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
    // The press lands on the button, and the drag then moves 150 pixels left in 100 ms. It turns
    // to page 1, and the button's click count stays at 1.
    uitest::drag(buttons[0], view, QPoint(150, 320), QPoint(0, 320), 10, 10);
    animations.finishAll();
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(controller->page(), 1);
}

} // namespace
