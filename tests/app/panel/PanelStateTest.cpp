/*
 * Exercises the state behind the slide-up panel: DeviceManagementCubit's stack of pages,
 * SlideUpPanelCubit passing open and close on to its PanelController, KeyboardCubit turning window
 * metrics into a keyboard height, and SlideUpPanelHelper::maxHeight. Listeners are attached either
 * through listen(), whose returned subscription must stay in scope for the listener to be called,
 * or through a QSignalSpy on stateChanged. FakeWindowMetrics lets a test set the bottom inset and
 * pixel ratio itself and call change(), which emits metricsChanged, the signal KeyboardCubit
 * reacts to.
 */
#include "cubit/device_management_cubit/device_management_cubit.h"
#include "cubit/keyboard_cubit/keyboard_cubit.h"
#include "cubit/slide_up_panel_cubit/slide_up_panel_cubit.h"
#include "widgets/slide-up-panel.helper.h"

#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace app;
using platform::bloc::makeState;

TEST(DeviceManagementCubit, StartsOnTheFolderListWithOnePage)
{
    // A new cubit has one page on the stack; its current state is a different FolderListState
    // object than the one at the stack's front.
    DeviceManagementCubit cubit;
    EXPECT_TRUE(cubit.state().is<FolderListState>());
    ASSERT_EQ(cubit.stack().size(), 1u);
    EXPECT_TRUE(cubit.stack().front().is<FolderListState>());
    EXPECT_NE(cubit.stack().front(), cubit.state()); // a folder list of its own
}

TEST(DeviceManagementCubit, PushAndPopWalkTheStack)
{
    DeviceManagementCubit cubit;
    std::vector<DeviceManagementStatePtr> heard;
    // The listener records each published state in order; it stops when subscription goes out of
    // scope.
    auto subscription = cubit.listen([&](const DeviceManagementStatePtr &state) { heard.push_back(state); });
    const DeviceManagementStatePtr bottom = cubit.stack().front();

    // Two pages of the same kind are two pages.
    const DeviceManagementStatePtr first = makeState<FolderContentsState>(DeviceGroup{4, QStringLiteral("Office")});
    const DeviceManagementStatePtr second = makeState<FolderContentsState>(DeviceGroup{4, QStringLiteral("Office")});
    // The stack compares pointers, so two equal-looking states stay two separate entries.
    cubit.push(first);
    cubit.push(second);
    EXPECT_EQ(cubit.stack(), (std::vector{bottom, first, second}));
    EXPECT_EQ(cubit.state(), second);

    cubit.pop();
    EXPECT_EQ(cubit.state(), first);
    cubit.pop();
    EXPECT_EQ(cubit.state(), bottom);
    // Each push and each pop publishes the new top once: two pushes then two pops give first,
    // second, first, bottom.
    EXPECT_EQ(heard, (std::vector{first, second, first, bottom}));

    // One page left: nothing happens.
    cubit.pop();
    // Popping the last page publishes nothing and leaves the stack as it was.
    EXPECT_EQ(heard.size(), 4u);
    EXPECT_EQ(cubit.stack(), std::vector{bottom});
    EXPECT_EQ(cubit.state(), bottom);
}

TEST(DeviceManagementCubit, ResetLeavesOnePage)
{
    DeviceManagementCubit cubit;
    cubit.push(makeState<AddGroupState>());
    cubit.push(makeState<AddDeviceState>(nullptr, 7));
    QSignalSpy changes(&cubit, &DeviceManagementCubit::stateChanged);

    // reset() with no argument leaves a single folder-list page; unlike a new cubit, its state is
    // then the same object as the stack's front.
    cubit.reset();
    ASSERT_EQ(cubit.stack().size(), 1u);
    EXPECT_TRUE(cubit.state().is<FolderListState>());
    EXPECT_EQ(cubit.stack().front(), cubit.state());

    const DeviceManagementStatePtr select = makeState<SelectDeviceState>();
    // reset(state) puts the given state alone on the stack, even one that is not a folder list.
    cubit.reset(select);
    EXPECT_EQ(cubit.stack(), std::vector{select});
    EXPECT_EQ(cubit.state(), select);
    // One stateChanged per reset call, not one per page removed.
    EXPECT_EQ(changes.count(), 2);
}

// setIsOpen(true) and setIsOpen(false) each raise one request on the controller, and every state
// published afterwards carries that same controller pointer.
TEST(SlideUpPanelCubit, AsksTheControllerAndRepublishesTheSameController)
{
    SlideUpPanelCubit cubit;
    const std::shared_ptr<PanelController> controller = cubit.state().panelController;
    ASSERT_TRUE(controller);
    QSignalSpy opens(controller.get(), &PanelController::openRequested);
    QSignalSpy closes(controller.get(), &PanelController::closeRequested);
    std::vector<SlideUpPanelState> heard;
    auto subscription = cubit.listen([&](const SlideUpPanelState &state) { heard.push_back(state); });

    cubit.setIsOpen(true);
    EXPECT_EQ(opens.count(), 1);
    EXPECT_EQ(closes.count(), 0);
    cubit.setIsOpen(false);
    EXPECT_EQ(closes.count(), 1);

    ASSERT_EQ(heard.size(), 2u);
    for (const SlideUpPanelState &state : heard)
        EXPECT_EQ(state.panelController, controller);
}

// Metrics the test sets by hand.
class FakeWindowMetrics final : public WindowMetrics
{
public:
    // bottomInset is in physical pixels; the cubit divides it by pixelRatio.
    FakeWindowMetrics(qreal bottomInset, qreal pixelRatio)
        : inset(bottomInset)
        , ratio(pixelRatio)
    {
    }

    qreal bottomViewInset() const override { return inset; }
    qreal devicePixelRatio() const override { return ratio; }
    // Emits metricsChanged even when newInset equals the current inset; the second KeyboardCubit
    // test relies on this.
    void change(qreal newInset)
    {
        inset = newInset;
        Q_EMIT metricsChanged();
    }

    qreal inset;
    qreal ratio;
};

TEST(KeyboardCubit, ReadsTheKeyboardHeightInLogicalPixels)
{
    const auto metrics = std::make_shared<FakeWindowMetrics>(1008, 3);
    // The state is already set when the constructor returns: 1008 / 3 = 336 logical pixels, so the
    // keyboard counts as open.
    KeyboardCubit cubit(metrics); // checks once when made
    const auto *open = cubit.state().as<KeyboardOpen>();
    ASSERT_TRUE(open);
    EXPECT_DOUBLE_EQ(open->keyboardHeight, 336);

    // A zero inset turns the state into KeyboardClosed with height 0.
    metrics->change(0);
    ASSERT_TRUE(cubit.state().is<KeyboardClosed>());
    EXPECT_EQ(cubit.state()->keyboardHeight, 0);
}

TEST(KeyboardCubit, PublishesOnEveryMetricsChangeUntilDisposed)
{
    const auto metrics = std::make_shared<FakeWindowMetrics>(0, 2);
    KeyboardCubit cubit(metrics);
    EXPECT_TRUE(cubit.state().is<KeyboardClosed>());
    std::vector<double> heights;
    auto subscription = cubit.listen(
        [&](const platform::bloc::StatePtr<KeyboardState> &state) { heights.push_back(state->keyboardHeight); });

    metrics->change(600);
    metrics->change(600); // unchanged, still heard
    metrics->change(0);
    // 600 / 2 = 300 each time, and the repeated 600 is published again rather than skipped.
    EXPECT_EQ(heights, (std::vector<double>{300, 300, 0}));

    // After dispose() the cubit no longer hears metrics changes, and the state stays at the
    // KeyboardClosed it last had.
    cubit.dispose();
    metrics->change(600);
    EXPECT_EQ(heights.size(), 3u);
    EXPECT_TRUE(cubit.state().is<KeyboardClosed>());
}

TEST(SlideUpPanelHelper, OpenHeightForTheScreen)
{
    struct Case
    {
        double height;
        QMarginsF padding; // left, top, right, bottom
        double expected;
    };
    // The expected heights equal 0.95 × height below 670 (667 gives 633.65) and 0.88 × height from
    // 670 on (844 gives 742.72); with zero top padding and a left or right inset the cap is height
    // - 160 (390 gives 230); a nonzero top padding rules that side case out.
    const std::vector<Case> cases{
        {667, QMarginsF(0, 20, 0, 0), 633.65},
        {669.9, QMarginsF(0, 20, 0, 34), 636.405},
        {670, QMarginsF(0, 20, 0, 34), 589.6}, // 670 already takes the smaller share
        {844, QMarginsF(0, 47, 0, 34), 742.72},
        {390, QMarginsF(47, 0, 47, 21), 230},   // on its side with side insets: at most the height less 160
        {390, QMarginsF(0, 0, 47, 21), 230},    // one side is enough
        {390, QMarginsF(0, 0, 0, 21), 370.5},   // on its side without side insets
        {390, QMarginsF(47, 20, 47, 0), 370.5}, // some top padding: not the side case
        {1400, QMarginsF(47, 0, 0, 0), 1232},   // the 88% share is already the smaller
    };
    // The height is streamed so that a failing case names its row.
    for (const Case &c : cases)
        EXPECT_NEAR(SlideUpPanelHelper::maxHeight(c.height, c.padding), c.expected, 1e-9) << c.height;
}

TEST(SlideUpPanelHelper, TakesTheHeightOfTheWindow)
{
    QWidget window;
    window.resize(400, 800);
    auto *child = new QWidget(&window);
    child->resize(10, 10);
    // The widget overload uses the height of the child's window, not of the child: 800 × 0.88 =
    // 704.
    EXPECT_NEAR(SlideUpPanelHelper::maxHeight(*child), 704, 1e-9);
}

} // namespace
