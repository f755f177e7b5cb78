/*
 * Tests DeviceManagement, the panel content that shows one page per state on the page stack. The
 * tests check which page class each state shows and which screen view it logs, when the
 * CrossFadeSwitcher fades between pages, and how closing the sliding panel resets the stack to a
 * single state. They also cover the scan page's path into the add-device form with its socket
 * cleanup, and the centred box on wide windows. Tests drive the content by pushing or popping
 * states and calling finish to end transitions, then read the shown page, the analytics fake,
 * socket counts or a screenshot.
 */
#include "PagesTestSupport.h"
#include "cubit/slide_up_panel_cubit/slide_up_panel_cubit.h"
#include "pages/add-device.page.h"
#include "pages/add-group.page.h"
#include "pages/device-panel.helper.h"
#include "pages/device-scan.page.h"
#include "pages/folder-contents.page.h"
#include "pages/folder-list.page.h"
#include "platform/ui/CrossFadeSwitcher.h"
#include "platform/ui/SlidingPanel.h"
#include "platform/ui/SlidingPanelController.h"
#include "support/FdCount.h"
#include "support/ScanTestNetwork.h"
#include "widgets/device-option.widget.h"
#include "widgets/gradient-button.widget.h"
#include "widgets/input-field.widget.h"

#include <gtest/gtest.h>

#include <QLineEdit>

#include <functional>

namespace {

using namespace app;
using namespace pagestest;
using platform::bloc::makeState;

// One row of the state table: a label for failure messages, a factory that builds the state from
// the environment at run time so it can use stored folders and devices, the class name as
// metaObject reports it (namespace included), and the screen view to log, or "" for none.
struct PageCase
{
    const char *name;
    std::function<DeviceManagementStatePtr(PagesEnvironment &)> state;
    const char *page;       // class shown
    const char *screenView; // logged, or empty
};

TEST(DeviceManagement, ShowsThePageOfEachStateAndLogsItsScreenView)
{
    PagesEnvironment env;
    const qint64 office = env.addFolder(QStringLiteral("Office"));
    env.addDevice(QStringLiteral("PC"), office);
    PanelWindow panel(env);
    ASSERT_NE(panel.page<FolderList>(), nullptr);
    // The FolderList shown on construction comes from the stack's initial state, not from a push.
    EXPECT_TRUE(env.cubits.analytics->screenViews.isEmpty()) << "the first page logs nothing by itself";

    // The device is looked up when its case runs, from the device store's first entry.
    const auto device = [](PagesEnvironment &e) { return e.devices().state().devices.first(); };
    const PageCase cases[] = {
        {"folder contents, all", [](PagesEnvironment &) { return makeState<FolderContentsState>(); },
         "app::FolderContents", "DeviceSelection"},
        {"folder contents, one",
         [](PagesEnvironment &e) { return makeState<FolderContentsState>(e.groups().state().groups.first()); },
         "app::FolderContents", "DeviceSelection"},
        {"add folder", [](PagesEnvironment &) { return makeState<AddGroupState>(); }, "app::AddGroup", ""},
        {"edit folder",
         [](PagesEnvironment &e) { return makeState<EditGroupState>(e.groups().state().groups.first()); },
         "app::AddGroup", ""},
        {"add device", [](PagesEnvironment &) { return makeState<AddDeviceState>(); }, "app::AddDevice", "AddDevice"},
        {"edit device", [device](PagesEnvironment &e) { return makeState<EditDeviceState>(device(e)); },
         "app::EditDevice", "EditDevice"},
        {"scan", [](PagesEnvironment &) { return makeState<ScanDevicesState>(); }, "app::DeviceScan", "ScanDevices"},
        {"folder list", [](PagesEnvironment &) { return makeState<FolderListState>(); }, "app::FolderList",
         "DeviceSelection"},
        {"select device", [](PagesEnvironment &) { return makeState<SelectDeviceState>(); }, "app::FolderList",
         "DeviceSelection"},
    };
    // All cases push onto the same stack in turn, so screen views are counted relative to the
    // count before each push.
    for (const PageCase &c : cases) {
        const qsizetype views = env.cubits.analytics->screenViews.size();
        env.pages().push(c.state(env));
        panel.finish();
        ASSERT_NE(panel.panel->page(), nullptr) << c.name;
        EXPECT_STREQ(panel.panel->page()->metaObject()->className(), c.page) << c.name;
        // A first character other than '\0' means the case expects a screen view.
        if (*c.screenView) {
            ASSERT_EQ(env.cubits.analytics->screenViews.size(), views + 1) << c.name;
            EXPECT_EQ(env.cubits.analytics->screenViews.last(), QString::fromLatin1(c.screenView)) << c.name;
        } else {
            EXPECT_EQ(env.cubits.analytics->screenViews.size(), views) << c.name << " logs no screen view";
        }
    }
}

TEST(DeviceManagement, CrossFadesOnlyWhenTheKindOfPageChanges)
{
    PagesEnvironment env;
    env.addFolder(QStringLiteral("Office"));
    PanelWindow panel(env);
    auto *switcher = panel.panel->switcher();

    env.pages().push(makeState<AddGroupState>());
    // During the fade the switcher holds both pages, the old folder list and the new form.
    EXPECT_EQ(switcher->pages().size(), 2u) << "the folder list fades out under the form";
    panel.finish();
    ASSERT_EQ(switcher->pages().size(), 1u);

    // Same kind (the folder form, now renaming): no fade, the new page is there at once.
    env.pages().push(makeState<EditGroupState>(env.groups().state().groups.first()));
    // EditGroupState shows the same class as AddGroupState, so the switcher swaps pages with no
    // fade and the new page is fully opaque at once.
    ASSERT_EQ(switcher->pages().size(), 1u);
    EXPECT_EQ(switcher->opacityOf(panel.panel->page()), 1.0);
}

TEST(DeviceManagement, ClosingThePanelWhileAFormShowsLeavesOneSelectDeviceState)
{
    PagesEnvironment env;
    env.addFolder(QStringLiteral("Office"));
    env.addDevice(QStringLiteral("PC"));
    QWidget home;
    home.resize(390, 740);
    // A real SlidingPanel on a home widget is used here instead of PanelWindow, so opening and
    // closing go through its controller.
    platform::ui::SlidingPanel panel(&home);
    panel.resize(home.size());
    panel.setBody(new QWidget);
    // attachDevicePanel installs the device management content into the panel and returns it for
    // the checks below.
    DeviceManagement *content = attachDevicePanel(panel, env.cubits.provider, env.localizations, *env.cubits.analytics);
    home.show();

    // The panel opens through SlideUpPanelCubit; the two finish calls run before the open state is
    // checked.
    env.cubits.provider.get<SlideUpPanelCubit>().setIsOpen(true);
    finish(env);
    finish(env);
    ASSERT_TRUE(panel.controller()->isOpen());
    EXPECT_TRUE(env.cubits.analytics->eventNames().contains(QStringLiteral("open_device_selection")));
    EXPECT_EQ(env.cubits.analytics->screenViews.last(), QStringLiteral("DeviceSelection"));
    EXPECT_EQ(env.pinger->calls().size() > 0, true) << "the selected device is checked on opening";

    env.pages().push(makeState<FolderContentsState>());
    env.pages().push(makeState<AddDeviceState>());
    finish(env);
    ASSERT_NE(qobject_cast<AddDevice *>(content->page()), nullptr);

    env.cubits.provider.get<SlideUpPanelCubit>().setIsOpen(false);
    // Closing starts an animation; the pushed folder contents and form stay on the stack until it
    // ends.
    EXPECT_EQ(env.pages().stack().size(), 3u) << "the stack stays until the close animation ends";
    finish(env);
    finish(env);
    ASSERT_TRUE(panel.controller()->isClosed());
    // Once closed, the stack is reset to a single SelectDeviceState, whose page is the folder
    // list.
    ASSERT_EQ(env.pages().stack().size(), 1u);
    EXPECT_TRUE(env.pages().stack().front().is<SelectDeviceState>());
    EXPECT_TRUE(env.pages().state().is<SelectDeviceState>());
    EXPECT_NE(qobject_cast<FolderList *>(content->page()), nullptr) << "reopening shows the folder list";
    EXPECT_EQ(env.cubits.analytics->eventNames().count(QStringLiteral("close_device_selection")), 1);
    // "Home" for the closed panel, then the reset page's own view.
    EXPECT_EQ(env.cubits.analytics->screenViews.mid(env.cubits.analytics->screenViews.size() - 2),
              (QStringList{"Home", "DeviceSelection"}));
}

// The scan page in the panel, against agents on a test network of this test's own.
class DeviceManagementScan : public testsupport::ScanNetworkTest
{
protected:
    DeviceManagementScan()
        : ScanNetworkTest(78)
    {
    }
};

// The scan state shows the scan page, which scans the Wi-Fi network and opens
// a picked result in the add-device form, in the folder the scan was opened
// from; back from the form, the page starts over; leaving it mid-scan closes
// every connection the scan held.
TEST_F(DeviceManagementScan, ScanPageFindsDevicesForItsFolderAndLeavingMidScanLeavesNoSocketOpen)
{
    using namespace std::chrono_literals;
    using testsupport::FakeScanAgent;
    using testsupport::openSocketCount;
    // The agent at 10 answers with the name "Office" and a MAC address, giving the single result
    // the test waits for.
    agent(10, FakeScanAgent::answer(QStringLiteral("Office"), QStringLiteral("AA:BB:CC:DD:EE:10"), address(10)));
    // Keeps the scan running: it never answers.
    agent(20, {}, false);
    PagesEnvironment env;
    env.wifi->setResult(phoneOnNetwork());
    const qint64 office = env.addFolder(QStringLiteral("Office"));
    PanelWindow panel(env);
    env.pages().push(makeState<FolderContentsState>(env.groups().state().groups.first()));
    // The scan state carries the office folder's id, which the add-device form preselects after a
    // result is picked.
    env.pages().push(makeState<ScanDevicesState>(office));
    panel.finish();
    DeviceScan *scan = panel.page<DeviceScan>();
    ASSERT_NE(scan, nullptr);
    EXPECT_EQ(scan->switcher()->kind(), QStringLiteral("introduction"));
    // Sockets only: the files a page's first paint opens (fonts, pictures) stay open.
    testsupport::drainPostedEvents();
    // The socket baseline is taken after posted events are drained, so sockets of the first paint
    // are already counted.
    const int descriptors = openSocketCount();

    tap(scan->getStartedButton());
    ASSERT_TRUE(testsupport::runUntil([&] { return scan->resultRows().size() == 1; }, 10s));
    testsupport::drainPostedEvents();
    tap(scan->resultRows().first());
    panel.finish();
    AddDevice *add = panel.page<AddDevice>();
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->selectedGroupId(), std::optional<qint64>(office));
    // The form's name combines the answered name with the agent's address, and the MAC is taken as
    // answered.
    EXPECT_EQ(add->fields().at(0)->lineEdit()->text(), QStringLiteral("Office (%1)").arg(address(10)));
    EXPECT_EQ(add->fields().at(1)->lineEdit()->text(), QStringLiteral("AA:BB:CC:DD:EE:10"));
    // Opening the form ends the scan, so the open sockets must fall back to the baseline.
    EXPECT_TRUE(testsupport::runUntil([&] { return openSocketCount() <= descriptors; }, 2s))
        << openSocketCount() << " open, " << descriptors << " before";

    // Back from the form: a new page, from the introduction.
    env.pages().pop();
    panel.finish();
    scan = panel.page<DeviceScan>();
    ASSERT_NE(scan, nullptr);
    EXPECT_EQ(scan->switcher()->kind(), QStringLiteral("introduction"));
    // The page shown after going back is a new one whose scan cubit starts in the onboarding
    // state.
    EXPECT_TRUE(scan->scanCubit().state().is<ScanNetworkDevicesOnboarding>());

    tap(scan->getStartedButton());
    // More than five sockets above the baseline shows the scan holds connections open when the
    // page is left.
    ASSERT_TRUE(testsupport::runUntil([&] { return openSocketCount() > descriptors + 5; }, 5s));
    // Back to the folder while the scan waits on its connections: they close
    // at once, while the page is still fading out.
    env.pages().pop();
    EXPECT_TRUE(testsupport::runUntil([&] { return openSocketCount() <= descriptors; }, 2s))
        << openSocketCount() << " open, " << descriptors << " before";
    EXPECT_EQ(panel.panel->switcher()->pages().size(), 2u) << "the scan page is still fading out";
    panel.finish();
    EXPECT_NE(panel.page<FolderContents>(), nullptr);
    // After the fade ends, the count must equal the baseline exactly.
    EXPECT_EQ(openSocketCount(), descriptors);
}

TEST(DeviceManagement, WideWindowsGetABox600WideWithRoundedTopCorners)
{
    PagesEnvironment env(platform::plugins::Brightness::Dark);
    env.addFolder(QStringLiteral("Office"));
    // At 900 wide the panel centres a 600-wide box: (900 - 600) / 2 = 150 on each side, full
    // height 700.
    PanelWindow panel(env, QSize(900, 700));
    QPalette palette = panel.window.palette();
    // A white window background makes the corners and margins outside the box distinct from the
    // dark card.
    palette.setColor(QPalette::Window, Qt::white);
    panel.window.setPalette(palette);
    panel.window.setAutoFillBackground(true);
    panel.window.layout()->activate();
    EXPECT_EQ(panel.panel->box()->geometry(), QRect(150, 0, 600, 700));

    const QImage image = shot(panel.window, QStringLiteral("device-panel-wide-dark"));
    const QColor card = darkTheme().cardColor;
    // x = 150 + 300 is the middle of the box's top edge.
    EXPECT_TRUE(near(image.pixelColor(150 + 300, 2), card)) << "the sheet's top edge";
    EXPECT_TRUE(near(image.pixelColor(150 + 2, 2), Qt::white)) << "outside the radius-40 corner";
    EXPECT_TRUE(near(image.pixelColor(750 - 3, 2), Qt::white));
    // On the 45-degree line the arc lies about 11.7 px in from each edge.
    EXPECT_TRUE(near(image.pixelColor(150 + 9, 9), Qt::white));
    // At (9, 9) the point lies outside the arc and stays white; at (15, 15) it lies inside and
    // shows the card.
    EXPECT_TRUE(near(image.pixelColor(150 + 15, 15), card));
    EXPECT_TRUE(near(image.pixelColor(100, 300), Qt::white)) << "the margin beside the box";
}

} // namespace
