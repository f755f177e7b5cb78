/*
 * Drives SnackBarPresenter with bars on a 390x700 host, with time under the test's control. The
 * tests expect one bar at a time, in the order shown. Each bar slides in over the style's enter
 * duration, stays for its own duration, and slides out over the exit duration; only then does its
 * onClosed callback run, the presenter emit closed with a reason, and the next bar become current.
 * The fixture's bar helper records each text in closedTexts when its callback runs, so tests can
 * check both order and single reporting.
 */
#include "platform/ui/SnackBarPresenter.h"
#include "support/AnimationDriver.h"
#include "support/UiTestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace platform::ui;
using namespace std::chrono_literals;

namespace {

const QColor errorRed(0xFFE42121);
const QColor grey(0xFF242424);

class SnackBarPresenterTest : public ::testing::Test
{
protected:
    // First, so every animation the fixture starts runs on test time.
    testsupport::AnimationDriver animations;

    // presenter takes the host's address; host is declared before presenter, so it is built first
    // and outlives it.
    SnackBarPresenterTest()
        : presenter(&host)
    {
        host.resize(390, 700);
        host.setAutoFillBackground(true);
        host.show();
    }

    SnackBar bar(const QString &text, const QColor &color)
    {
        // The callback captures the text by value, so each bar records its own text even after the
        // argument is gone.
        return SnackBar{.text = text, .background = color, .duration = 4000ms, .onClosed = [this, text] {
                            closedTexts.push_back(text);
                        }};
    }

    // Lets the bar on screen slide fully in, or fully out.
    void slide() { animations.advanceBy(styles::snackBar.enterDuration); }
    void slideOut() { animations.advanceBy(styles::snackBar.exitDuration); }

    QWidget host;
    SnackBarPresenter presenter;
    std::vector<QString> closedTexts;
};

// The first bar becomes current at once, and the second waits in the queue (queued() == 1).
TEST_F(SnackBarPresenterTest, ShowsOneAtATimeInOrderEachForItsDuration)
{
    QSignalSpy closed(&presenter, &SnackBarPresenter::closed);
    presenter.show(bar(QStringLiteral("Device could not be woken"), errorRed));
    presenter.show(bar(QStringLiteral("Updated device awake status"), grey));
    EXPECT_EQ(presenter.currentText(), QStringLiteral("Device could not be woken"));
    EXPECT_EQ(presenter.queued(), 1u);

    slide();
    EXPECT_EQ(presenter.shown(), 1.0);
    const QImage image = uitest::shot(host, QStringLiteral("snack-bar-error"));
    const QRect barRect = presenter.view()->geometry();
    // Bottom row 699 of a 700 px host: the bar sits flush with the bottom and spans the full 390
    // px width.
    EXPECT_EQ(barRect.bottom(), 699);
    EXPECT_EQ(barRect.width(), 390);
    EXPECT_GE(barRect.height(), 48);
    // Sampled 3 px inside the bar's corner, away from the text, so it reads the background colour.
    EXPECT_EQ(image.pixelColor(3, barRect.top() + 3), errorRed);
    bool white = false;
    for (int x = 16; x < 200; ++x)
        white = white || image.pixelColor(x, barRect.center().y()).lightness() > 200;
    EXPECT_TRUE(white) << "white text";

    // It stays four seconds, then slides away, and is closed only once it has left.
    animations.advanceBy(3999ms);
    EXPECT_EQ(presenter.shown(), 1.0);
    animations.advanceBy(1ms);
    animations.advanceBy(styles::snackBar.exitDuration - 1ms);
    EXPECT_GT(presenter.shown(), 0.0);
    EXPECT_LT(presenter.shown(), 1.0);
    EXPECT_TRUE(closedTexts.empty());
    animations.advanceBy(1ms);
    EXPECT_EQ(closedTexts, std::vector<QString>{QStringLiteral("Device could not be woken")});
    ASSERT_EQ(closed.count(), 1);
    EXPECT_EQ(closed.at(0).at(0).value<SnackBarClosedReason>(), SnackBarClosedReason::Timeout);
    EXPECT_EQ(presenter.currentText(), QStringLiteral("Updated device awake status"));

    animations.finishAll();
    EXPECT_EQ(closedTexts.size(), 2u);
    EXPECT_FALSE(presenter.isShowing());
    EXPECT_FALSE(presenter.view()->isVisible());
}

// A second hideCurrent on a bar already leaving must not report it again: one callback, one Hide.
TEST_F(SnackBarPresenterTest, HiddenOrSwipedAwayBarsReportOnce)
{
    QSignalSpy closed(&presenter, &SnackBarPresenter::closed);
    presenter.show(bar(QStringLiteral("one"), grey));
    slide();
    presenter.hideCurrent();
    presenter.hideCurrent();
    animations.finishAll();
    EXPECT_EQ(closedTexts, std::vector<QString>{QStringLiteral("one")});
    ASSERT_EQ(closed.count(), 1);
    EXPECT_EQ(closed.at(0).at(0).value<SnackBarClosedReason>(), SnackBarClosedReason::Hide);

    presenter.show(bar(QStringLiteral("two"), grey));
    slide();
    QWidget *view = presenter.view();
    // A 40 px downward drag on the shown bar dismisses it with reason Swipe.
    uitest::drag(view, &host, QPoint(100, view->y() + 10), QPoint(100, view->y() + 50), 4, 100);
    animations.finishAll();
    ASSERT_EQ(closed.count(), 2);
    EXPECT_EQ(closed.at(1).at(0).value<SnackBarClosedReason>(), SnackBarClosedReason::Swipe);
    EXPECT_EQ(closedTexts.back(), QStringLiteral("two"));
}

// The first bar's own callback shows the second from inside the close, and records nothing itself.
// So after the slide-out "second" is current, and only its text reaches closedTexts.
TEST_F(SnackBarPresenterTest, ACloseCallbackMayShowTheNextBar)
{
    presenter.show(
        SnackBar{.text = QStringLiteral("first"), .background = grey, .duration = 4000ms, .onClosed = [this] {
                     presenter.show(bar(QStringLiteral("second"), grey));
                 }});
    slide();
    animations.advanceBy(4000ms);
    slideOut();
    EXPECT_EQ(presenter.currentText(), QStringLiteral("second"));
    animations.finishAll();
    EXPECT_EQ(closedTexts, std::vector<QString>{QStringLiteral("second")});
}

} // namespace
