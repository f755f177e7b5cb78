/*
 * Checks the page that lists the devices, either every device or one folder's, through a
 * phone-sized PanelWindow over a PagesEnvironment whose database file, pings and wake host the
 * tests control. Each test stores its rows before the first cubit lookup, so the cubits load them
 * as start-up would, then opens the page by pushing a FolderContentsState above the folder list.
 * It then taps, drags, presses or emits page signals and checks the result: the rows shown, the
 * page pushed, the database rows, the recorded wakes, alerts, haptics and analytics event names.
 * window->finish() ends animations and frees pages that left, and env.settle() lets store work and
 * the reloads it starts finish, so checks come after those.
 */
#include "PagesTestSupport.h"
#include "cubit/slide_up_panel_cubit/slide_up_panel_cubit.h"
#include "pages/folder-contents.page.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/PullToRefresh.h"
#include "platform/ui/SwipeController.h"
#include "platform/ui/SwipeGroup.h"
#include "platform/ui/SwipeRow.h"
#include "widgets/device-option.widget.h"
#include "widgets/panel-header-row.widget.h"
#include "widgets/swipe-row-list.widget.h"

#include <QAbstractButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using namespace app;
using namespace pagestest;
using platform::bloc::makeState;
using platform::ui::SwipeSide;

// env is declared before window, so the window, which keeps a reference to env, is destroyed
// first.
class FolderContentsTest : public ::testing::Test
{
protected:
    // Builds a fresh window, which starts on the folder list, then pushes the contents page. The
    // group is looked up by id among the loaded groups; with no argument, or an id no group has,
    // it stays empty and the page shows all devices. A second call replaces the earlier window.
    FolderContents *open(std::optional<qint64> folder = std::nullopt)
    {
        // The folder list first, so the page has a way back as it would.
        window = std::make_unique<PanelWindow>(env);
        std::optional<DeviceGroup> group;
        for (const DeviceGroup &candidate : env.groups().state().groups)
            if (candidate.id == folder)
                group = candidate;
        env.pages().push(makeState<FolderContentsState>(group));
        // Until the cross-fade ends, page() would not yet return the pushed page.
        window->finish();
        return window->page<FolderContents>();
    }

    // Device names in the page's order, so one EXPECT_EQ covers the whole list.
    static std::vector<std::string> names(const FolderContents *page)
    {
        std::vector<std::string> shown;
        for (const DevicePtr &device : page->devices())
            shown.push_back(device->name().toStdString());
        return shown;
    }

    // Null when no row exists at that index; the cast relies on each row's content being a
    // DeviceOption.
    DeviceOption *option(FolderContents *page, int index)
    {
        platform::ui::SwipeRow *row = page->list()->rowAt(index);
        return row ? static_cast<DeviceOption *>(row->content()) : nullptr;
    }

    // Dividers come out as "-", so an expected vector shows where the menu splits.
    std::vector<std::string> menuValues(FolderContents *page)
    {
        std::vector<std::string> values;
        for (const platform::ui::PopupMenuItem &item : page->menu()->items())
            values.push_back(item.divider ? "-" : item.value.toStdString());
        return values;
    }

    PagesEnvironment env;
    std::unique_ptr<PanelWindow> window;
};

TEST_F(FolderContentsTest, AllDevicesOrOneFolder)
{
    const qint64 office = env.addFolder(QStringLiteral("Office"));
    env.addDevice(QStringLiteral("A"), office);
    env.addDevice(QStringLiteral("B"));
    env.addDevice(QStringLiteral("C"), office);

    FolderContents *all = open();
    EXPECT_EQ(all->header()->titleLabel()->text(), QStringLiteral("All Devices"));
    // Devices come back in the order they were stored, and the folder page keeps only A and C.
    EXPECT_EQ(names(all), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_FALSE(all->emptyButtons()->isVisible());
    // The back button exists because the folder list lies beneath the pushed page.
    EXPECT_NE(all->header()->backButton(), nullptr);

    FolderContents *folder = open(office);
    EXPECT_EQ(folder->header()->titleLabel()->text(), QStringLiteral("Office"));
    EXPECT_EQ(names(folder), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(option(folder, 1)->device()->name(), QStringLiteral("C"));
    // A row's key is its device's id as a decimal string, not its index.
    EXPECT_EQ(folder->list()->rowAt(1)->key(), QString::number(*folder->devices().at(1)->id()));
}

TEST_F(FolderContentsTest, AnEmptyFolderOffersAddAndScanAndAShortMenu)
{
    const qint64 empty = env.addFolder(QStringLiteral("Empty"));
    // A device outside the folder makes the emptiness come from the folder filter rather than from
    // an empty database.
    env.addDevice(QStringLiteral("Elsewhere"));
    FolderContents *page = open(empty);
    EXPECT_TRUE(page->emptyButtons()->isVisible());
    EXPECT_TRUE(page->devices().isEmpty());

    // The menu is made on this tap; for an empty folder it has three items and no divider, so no
    // command section.
    tap(page->moreButton());
    ASSERT_NE(page->menu(), nullptr);
    EXPECT_EQ(menuValues(page), (std::vector<std::string>{"add_device", "scan", "add_folder"}));
    // Scan pushes its page with the folder's id; the pop and finish bring the contents page back
    // before the next tap.
    Q_EMIT page->menu()->triggered(QStringLiteral("scan"));
    ASSERT_TRUE(env.pages().state().is<ScanDevicesState>());
    EXPECT_EQ(env.pages().state().as<ScanDevicesState>()->groupId, empty);
    env.pages().pop();
    window->finish();

    page = window->page<FolderContents>();
    tap(page->addDeviceButton());
    ASSERT_TRUE(env.pages().state().is<AddDeviceState>());
    EXPECT_EQ(env.pages().state().as<AddDeviceState>()->groupId, empty);
    EXPECT_EQ(env.pages().state().as<AddDeviceState>()->device, nullptr);
    // Both actions were recorded, in the order they happened.
    EXPECT_EQ(env.cubits.analytics->eventNames(), (QStringList{"scan_network", "add_new_device"}));
}

TEST_F(FolderContentsTest, WakeAllInAFolderWakesOnlyItsDevices)
{
    const qint64 office = env.addFolder(QStringLiteral("Office"));
    env.addDevice(QStringLiteral("A"), office); // 10.0.0.1
    env.addDevice(QStringLiteral("B"));         // 10.0.0.2
    env.addDevice(QStringLiteral("C"), office); // 10.0.0.3
    FolderContents *page = open(office);
    page->openMenu();
    // A folder with devices gets a divider and five device commands after the three items of the
    // empty folder's menu.
    EXPECT_EQ(menuValues(page), (std::vector<std::string>{"add_device", "scan", "add_folder", "-", "wake", "shutdown",
                                                          "reboot", "sleep", "lock"}));
    Q_EMIT page->menu()->triggered(QStringLiteral("wake"));
    // Wakes reach the host over the messenger channel asynchronously, so the test waits until both
    // have been noted.
    ASSERT_TRUE(testsupport::runUntil([&] { return env.wakes.size() == 2; }));
    // Sorted so the check does not depend on the order the wakes arrive in.
    std::sort(env.wakes.begin(), env.wakes.end());
    EXPECT_EQ(env.wakes, (std::vector<std::string>{"10.0.0.1", "10.0.0.3"}));
    EXPECT_EQ(env.cubits.analytics->eventNames(), QStringList{"wake_all_devices"});
}

TEST_F(FolderContentsTest, TapSelectsAndClosesThePanelLongPressWakesAndKeepsIt)
{
    env.addDevice(QStringLiteral("A"));
    env.addDevice(QStringLiteral("B"));
    FolderContents *page = open();
    // Counts the panel's close requests; the controller comes from the slide-up panel cubit's
    // state.
    QSignalSpy closeRequests(env.cubits.provider.get<SlideUpPanelCubit>().state().panelController.get(),
                             &PanelController::closeRequested);

    // Index 1 is B: a tap selects it and asks once for the panel to close.
    tap(option(page, 1));
    EXPECT_EQ(env.devices().state().selectedDevice->name(), QStringLiteral("B"));
    EXPECT_EQ(closeRequests.count(), 1);
    EXPECT_EQ(env.cubits.analytics->eventNames(), QStringList{"select_device"});

    // Long press on A: it is woken; the selection and the panel stay.
    DeviceOption *a = option(page, 0);
    // The button is held until a wake arrives, for up to three seconds, and only then released, so
    // the press counts as long.
    QTest::mousePress(a, Qt::LeftButton, {}, a->rect().center());
    ASSERT_TRUE(testsupport::runUntil([&] { return !env.wakes.empty(); }, std::chrono::seconds(3)));
    QTest::mouseRelease(a, Qt::LeftButton, {}, a->rect().center());
    EXPECT_EQ(env.wakes, std::vector<std::string>{"10.0.0.1"});
    EXPECT_EQ(env.devices().state().selectedDevice->name(), QStringLiteral("B"));
    EXPECT_EQ(closeRequests.count(), 1);
    EXPECT_EQ(env.cubits.analytics->eventNames(), (QStringList{"select_device", "quick_wake_device"}));
    EXPECT_EQ(env.cubits.haptics->played.last(), QStringLiteral("heavyImpact"));
}

TEST_F(FolderContentsTest, PullToRefreshChecksEveryDeviceAndSaysSoOnce)
{
    const qint64 office = env.addFolder(QStringLiteral("Office"));
    env.addDevice(QStringLiteral("A"), office);
    env.addDevice(QStringLiteral("B"));
    FolderContents *page = open(office);
    // Ends the checks started when the page opened, so the count taken next excludes them and only
    // the refresh's calls add to it.
    env.pinger->failAllNow();
    env.settle();
    const qsizetype before = env.pinger->calls().size();

    Q_EMIT page->pullToRefresh()->refreshRequested();
    // Two calls although the folder holds one device: the refresh checks every device in the
    // store.
    EXPECT_EQ(env.pinger->calls().size(), before + 2) << "the folder's device and the other one";
    EXPECT_EQ(env.alertsSeen, std::vector<QString>{QStringLiteral("Updated device awake status")});
    EXPECT_EQ(env.cubits.analytics->eventNames(), QStringList{"refresh_awake_status"});
    // The spinner has already left Refreshing right after the signal.
    EXPECT_NE(page->pullToRefresh()->phase(), platform::ui::PullToRefresh::Phase::Refreshing)
        << "the spinner goes at once";
}

TEST_F(FolderContentsTest, DeleteActionAndFullSwipeRemoveTheDeviceOnce)
{
    env.addDevice(QStringLiteral("A"));
    env.addDevice(QStringLiteral("B"));
    env.addDevice(QStringLiteral("C"));
    FolderContents *page = open();

    // The ellipsis opens the end pane; Delete sits in its second half.
    DeviceOption *b = option(page, 1);
    // A tap on the ellipsis opens the end pane, as the offset of -0.3 below shows.
    tap(b, b->moreRect().center().toPoint());
    window->finish();
    platform::ui::SwipeRow *row = page->list()->rowAt(1);
    ASSERT_NEAR(row->offset(), -0.3, 1e-9);
    // Ten pixels from the right edge lies in Delete's half of the pane.
    tap(row, QPoint(row->width() - 10, row->height() / 2));
    // This tap lands while the row slides out; the checks below expect it to delete nothing more.
    tap(row, QPoint(row->width() - 10, row->height() / 2)); // a second tap on the way out
    window->finish();
    env.settle();
    EXPECT_EQ(env.rows(QStringLiteral("SELECT name FROM devices")), (std::vector<std::string>{"'A'", "'C'"}));

    // A full swipe towards the start side on C.
    row = page->list()->rowAt(1);
    // With B gone, C stands at index 1.
    ASSERT_EQ(static_cast<DeviceOption *>(row->content())->device()->name(), QStringLiteral("C"));
    const QPoint from = row->mapTo(page, row->rect().center());
    // Drags left by nine tenths of the row width in 20 steps 20 ms apart, for example 351 px on a
    // 390 px row, far enough to dismiss it rather than open a pane.
    drag(row->content(), page, from, from - QPoint(row->width() * 9 / 10, 0), 20, 20);
    window->finish();
    env.settle();
    EXPECT_EQ(env.rows(QStringLiteral("SELECT name FROM devices")), std::vector<std::string>{"'A'"});
    // One delete_device event per removed device, so the extra tap recorded none.
    EXPECT_EQ(env.cubits.analytics->eventNames().count(QStringLiteral("delete_device")), 2);
    EXPECT_EQ(page->list()->count(), 1);
}

TEST_F(FolderContentsTest, ADeleteActsOnTheRowsDeviceEvenWhenTheListChangedMeanwhile)
{
    env.addDevice(QStringLiteral("A"));
    const qint64 b = env.addDevice(QStringLiteral("B"));
    env.addDevice(QStringLiteral("C"));
    FolderContents *page = open();

    // B is swiped away; while it slides out and collapses, A is deleted elsewhere,
    // so C now stands where B stood.
    platform::ui::SwipeRow *row = page->list()->rowFor(QString::number(b));
    ASSERT_NE(row, nullptr);
    const QPoint from = row->mapTo(page, row->rect().center());
    drag(row->content(), page, from, from - QPoint(row->width() * 9 / 10, 0), 20, 20);
    // A is deleted through the cubit while B's row is still animating, which shifts the indexes
    // after it.
    testsupport::waitForTask(env.devices().deleteDevice(*env.devices().state().devices.at(0)));
    window->finish();
    env.settle();
    // Only C remains: the swipe deleted B, the device of its row, not whatever stood at its index
    // by then.
    EXPECT_EQ(env.rows(QStringLiteral("SELECT name FROM devices")), std::vector<std::string>{"'C'"});
}

TEST_F(FolderContentsTest, WhenTheStoreRefusesTheDeleteTheRowComesBack)
{
    env.addDevice(QStringLiteral("A"));
    // The trigger aborts every delete on devices, so the store refuses.
    env.stores.db().execute(
        QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON devices BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    FolderContents *page = open();
    platform::ui::SwipeRow *row = page->list()->rowAt(0);
    const QPoint from = row->mapTo(page, row->rect().center());
    drag(row->content(), page, from, from - QPoint(row->width() * 9 / 10, 0), 20, 20);
    window->finish();
    env.settle();
    EXPECT_EQ(env.rows(QStringLiteral("SELECT name FROM devices")), std::vector<std::string>{"'A'"});
    row = page->list()->rowAt(0);
    ASSERT_NE(row, nullptr);
    // After the refusal the swipe group no longer tracks the row, and it is back at its natural
    // height.
    EXPECT_EQ(page->swipeGroup()->find(row->key()), nullptr);
    EXPECT_EQ(row->height(), int(page->list()->naturalRowHeight()));
}

TEST_F(FolderContentsTest, StartPaneCommandsAndEditGoToTheDevice)
{
    env.addDevice(QStringLiteral("A"));
    FolderContents *page = open();
    platform::ui::SwipeRow *row = page->list()->rowAt(0);
    // Jump opens the pane with no animation.
    row->open(SwipeSide::Start, platform::ui::Motion::Jump);
    // The start pane holds four actions, a quarter of the width each; the tap goes to the middle
    // of the fourth, e.g. 97 * 3 + 48 = 339 on a 390 px row.
    const int quarter = row->width() / 4;
    tap(row, QPoint(quarter * 3 + quarter / 2, row->height() / 2)); // Lock, the fourth
    EXPECT_EQ(env.cubits.analytics->eventNames(), QStringList{"device_list_lock_device"});

    row->open(SwipeSide::End, platform::ui::Motion::Jump);
    // The end pane covers 0.7 to 1.0 of the width and Delete takes the half from 0.85, so 0.8
    // falls on Edit.
    tap(row, QPoint(int(row->width() * 0.8), row->height() / 2)); // Edit
    ASSERT_TRUE(env.pages().state().is<EditDeviceState>());
    EXPECT_EQ(env.pages().state().as<EditDeviceState>()->device->name(), QStringLiteral("A"));
}

TEST_F(FolderContentsTest, TenThousandDevicesMakeOnlyAScreenfulOfRows)
{
    // One transaction for all 10000 inserts.
    env.stores.db().execute(QStringLiteral("BEGIN"));
    for (int i = 0; i < 10000; ++i)
        env.addDevice(QStringLiteral("PC %1").arg(i));
    env.stores.db().execute(QStringLiteral("COMMIT"));
    FolderContents *page = open();
    ASSERT_EQ(page->list()->count(), 10000);
    // Rows that fit in the viewport plus two; one more than that is allowed.
    const int perScreen = int(page->list()->viewport()->height() / page->list()->naturalRowHeight()) + 2;
    EXPECT_LE(page->list()->createdRows(), perScreen + 1);

    // After scrolling to the end the last device has a row, and the number of rows created stays
    // bounded.
    page->list()->verticalScrollBar()->setValue(page->list()->verticalScrollBar()->maximum());
    EXPECT_EQ(option(page, 9999)->device()->name(), QStringLiteral("PC 9999"));
    EXPECT_LE(page->list()->createdRows(), perScreen + 1) << "rows are reused as the list scrolls";
}

TEST_F(FolderContentsTest, ALongListShowsNoScrollBarAndASwipeAtTheRightEdgeSwipesTheRow)
{
    for (int i = 0; i < 30; ++i)
        env.addDevice(QStringLiteral("PC %1").arg(i, 2, 10, QLatin1Char('0')));
    FolderContents *page = open();
    SwipeRowList *list = page->list();
    // Thirty rows make the list scroll; the bar must still stay hidden.
    ASSERT_GT(list->verticalScrollBar()->maximum(), 0) << "the list must be long enough to scroll";
    EXPECT_FALSE(list->verticalScrollBar()->isVisible());
    platform::ui::SwipeRow *row = list->rowAt(1);
    EXPECT_EQ(row->width(), list->width()) << "rows keep the full width";

    // What lies under the pointer 4 px from the right edge is the row, and a swipe from there opens its end pane.
    const QPoint from = row->mapTo(&window->window, QPoint(row->width() - 4, row->height() / 2));
    // childAt shows that no scroll bar or other widget covers the row 4 px from its right edge.
    QWidget *under = window->window.childAt(from);
    ASSERT_NE(under, nullptr);
    EXPECT_TRUE(under == row || row->isAncestorOf(under)) << under->metaObject()->className();
    // A 150 px drag opens the end pane to 0.3 instead of dismissing the row, and the list does not
    // scroll.
    drag(under, &window->window, from, from - QPoint(150, 0), 10, 20);
    window->finish();
    EXPECT_NEAR(row->offset(), -0.3, 1e-9);
    EXPECT_EQ(list->verticalScrollBar()->value(), 0);
}

} // namespace
