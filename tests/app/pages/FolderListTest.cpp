/*
 * Checks the folder list, the panel's first page: an All Devices row and one row per folder with
 * its device count, taps that push pages, the pane behind each folder row and deleting a folder.
 * Each test stores folders and devices before the cubits load, opens a PanelWindow over a
 * PagesEnvironment, then taps or drags and checks the rows, the page stack, the database rows and
 * the recorded analytics and haptics. Deletes go through window->finish() and env.settle() before
 * their checks, since the row animates out and the store answers on its own thread.
 */
#include "PagesTestSupport.h"
#include "pages/add-group.page.h"
#include "pages/folder-contents.page.h"
#include "pages/folder-list.page.h"
#include "platform/ui/SwipeController.h"
#include "platform/ui/SwipeGroup.h"
#include "platform/ui/SwipeRow.h"
#include "widgets/panel-header-row.widget.h"
#include "widgets/swipe-row-list.widget.h"

#include <QAbstractButton>

#include <gtest/gtest.h>

namespace {

using namespace app;
using namespace pagestest;
using platform::bloc::makeState;
using platform::ui::SwipeSide;

class FolderListTest : public ::testing::Test
{
protected:
    // No finish here, so a test can still see the folder list before anything replaces it.
    FolderList *open()
    {
        window = std::make_unique<PanelWindow>(env);
        return window->page<FolderList>();
    }

    // The title and count of each list row.
    std::vector<std::string> entries(FolderList *list)
    {
        // A row not yet created shows as "(out of view)", so the vector keeps one entry per list
        // row.
        std::vector<std::string> shown;
        for (int i = 0; i < list->list()->count(); ++i) {
            const FolderEntry *entry = list->entryAt(i);
            shown.push_back(entry ? (entry->title() + QStringLiteral(": ") + entry->countText()).toStdString()
                                  : std::string("(out of view)"));
        }
        return shown;
    }

    // The folder row's Delete action, as a tap on its open pane.
    void tapDelete(FolderList *list, int index)
    {
        // With the pane spanning 0.6 to 1.0 of the width, Delete's half starts at 0.8, and 10 px
        // from the edge lies inside it.
        platform::ui::SwipeRow *row = list->list()->rowAt(index);
        row->open(SwipeSide::End, platform::ui::Motion::Jump);
        // Edit then Delete share the 0.4 pane at the row's end.
        tap(row, QPoint(row->width() - 10, row->height() / 2));
    }

    PagesEnvironment env;
    std::unique_ptr<PanelWindow> window;
};

TEST_F(FolderListTest, ListsAllDevicesThenEachFolderWithItsCount)
{
    const qint64 attic = env.addFolder(QStringLiteral("Attic"));
    const qint64 office = env.addFolder(QStringLiteral("Office"));
    env.addFolder(QStringLiteral("Empty"));
    env.addDevice(QStringLiteral("A"), office);
    env.addDevice(QStringLiteral("B"), office);
    env.addDevice(QStringLiteral("C"), attic);
    env.addDevice(QStringLiteral("D"));
    FolderList *list = open();
    ASSERT_NE(list, nullptr);
    // All Devices comes first, then folders by name whatever the insert order; a count of one uses
    // the singular.
    EXPECT_EQ(entries(list), (std::vector<std::string>{"All Devices: 4 devices", "Attic: 1 device", "Empty: 0 devices",
                                                       "Office: 2 devices"}));
    EXPECT_EQ(list->header()->titleLabel()->text(), QStringLiteral("My Folders"));
    EXPECT_EQ(list->header()->backButton(), nullptr);
    // Keys are "all_devices" and "group_" followed by the folder id.
    EXPECT_EQ(list->list()->rowAt(0)->key(), QStringLiteral("all_devices"));
    EXPECT_EQ(list->list()->rowAt(1)->key(), QStringLiteral("group_%1").arg(attic));

    // A device added elsewhere shows in the counts at once.
    testsupport::waitForTask(env.devices().addDevice(
        Device(QStringLiteral("E"), QStringLiteral("10.0.0.9"), MacAddress(QStringLiteral("AA:BB:CC:DD:EE:FF")), 9,
               QHostAddress(QStringLiteral("10.0.0.9")), std::nullopt, attic)));
    // The entries are read again right after the add through the cubit, with no settle in between.
    EXPECT_EQ(entries(list)[0], "All Devices: 5 devices");
    EXPECT_EQ(entries(list)[1], "Attic: 2 devices");
}

TEST_F(FolderListTest, WithoutFoldersTheAllDevicesPageTakesOverAlone)
{
    env.addDevice(QStringLiteral("A"));
    open();
    // The folder list still shows until queued events run.
    ASSERT_NE(window->page<FolderList>(), nullptr) << "for this round of events only";
    env.settle();
    window->finish();
    auto *contents = window->page<FolderContents>();
    ASSERT_NE(contents, nullptr);
    // With no folders the page shows all devices, as the only page on the stack and with no back
    // button.
    EXPECT_FALSE(contents->group());
    EXPECT_EQ(env.pages().stack().size(), 1u);
    EXPECT_EQ(contents->header()->backButton(), nullptr);
}

TEST_F(FolderListTest, TapsOpenFoldersAndTheFolderForm)
{
    const qint64 office = env.addFolder(QStringLiteral("Office"));
    FolderList *list = open();

    // Row 1 is the folder; row 0 is All Devices, which opens with an empty group.
    tap(list->entryAt(1));
    ASSERT_TRUE(env.pages().state().is<FolderContentsState>());
    EXPECT_EQ(env.pages().state().as<FolderContentsState>()->group->id, office);
    env.pages().pop();
    window->finish();
    list = window->page<FolderList>();

    tap(list->entryAt(0));
    ASSERT_TRUE(env.pages().state().is<FolderContentsState>());
    EXPECT_FALSE(env.pages().state().as<FolderContentsState>()->group);
    env.pages().pop();
    window->finish();
    list = window->page<FolderList>();

    tap(list->addFolderButton());
    EXPECT_TRUE(env.pages().state().is<AddGroupState>());
    EXPECT_EQ(env.cubits.analytics->eventNames(), (QStringList{"open_folder", "open_all_devices", "new_folder_tap"}));
    // Each of the three taps plays a selection click.
    EXPECT_EQ(env.cubits.haptics->played.count(QStringLiteral("selectionClick")), 3);
}

TEST_F(FolderListTest, TheEllipsisOpensTheSamePaneAsASwipeAndEditRenames)
{
    env.addFolder(QStringLiteral("Office"));
    FolderList *list = open();
    FolderEntry *entry = list->entryAt(1);
    // A tap on the row's ellipsis opens the pane to 0.4, as a swipe would.
    tap(entry, entry->trailingRect().center().toPoint());
    window->finish();
    platform::ui::SwipeRow *row = list->list()->rowAt(1);
    EXPECT_NEAR(row->offset(), -0.4, 1e-9);

    // 0.7 lies in Edit's half, from 0.6 to 0.8.
    tap(row, QPoint(int(row->width() * 0.7), row->height() / 2)); // Edit: the pane's first half
    ASSERT_TRUE(env.pages().state().is<EditGroupState>());
    EXPECT_EQ(env.pages().state().as<EditGroupState>()->group.name, QStringLiteral("Office"));
    EXPECT_TRUE(env.cubits.analytics->eventNames().contains(QStringLiteral("edit_folder")));
}

TEST_F(FolderListTest, DeletingAFolderUngroupsItsDevicesAndTheLastOneLeadsToAllDevices)
{
    const qint64 office = env.addFolder(QStringLiteral("Office"));
    env.addDevice(QStringLiteral("A"), office);
    FolderList *list = open();

    tapDelete(list, 1);
    window->finish();
    env.settle();
    EXPECT_EQ(env.rows(QStringLiteral("SELECT id, name FROM groups")), std::vector<std::string>{});
    // The folder's device survives with its groupId cleared, and the cubit holds the reloaded
    // list.
    EXPECT_EQ(env.rows(QStringLiteral("SELECT name, groupId FROM devices")), std::vector<std::string>{"'A'|NULL"});
    EXPECT_EQ(env.cubits.analytics->eventNames().count(QStringLiteral("delete_folder")), 1);
    EXPECT_EQ(env.devices().state().devices.first()->groupId(), std::nullopt) << "the device list was reloaded";

    // Removing the last folder replaces the list with the All Devices page as the only page.
    window->finish();
    ASSERT_NE(window->page<FolderContents>(), nullptr);
    EXPECT_EQ(env.pages().stack().size(), 1u);
}

TEST_F(FolderListTest, AFullSwipeDeletesTheFolderOfThatRowEvenAfterTheListMoved)
{
    env.addFolder(QStringLiteral("Beta"));
    env.addFolder(QStringLiteral("Delta"));
    FolderList *list = open();
    // Row 2 is Delta, after All Devices and Beta.
    platform::ui::SwipeRow *row = list->list()->rowAt(2); // Delta
    ASSERT_EQ(list->entryAt(2)->title(), QStringLiteral("Delta"));
    const QPoint from(row->width() / 2, row->height() / 2);
    drag(row->content(), list, row->mapTo(list, from), row->mapTo(list, from) - QPoint(row->width() * 9 / 10, 0), 20,
         20);
    // The full swipe leaves the row dismissed but still tracked by the swipe group.
    ASSERT_TRUE(list->swipeGroup()->find(row->key())->isDismissed());

    // While the row slides out and collapses, a folder sorted before it shifts every index.
    testsupport::waitForTask(env.groups().addGroup(QStringLiteral("Alpha")));
    // Alpha, added after the swipe, sorts first and moves Delta's index; the delete must still
    // reach Delta.
    window->finish();
    env.settle();
    // Beta and Alpha remain, with exactly one delete_folder event.
    EXPECT_EQ(env.rows(QStringLiteral("SELECT name FROM groups ORDER BY name")),
              (std::vector<std::string>{"'Alpha'", "'Beta'"}));
    EXPECT_EQ(env.cubits.analytics->eventNames().count(QStringLiteral("delete_folder")), 1);
}

TEST_F(FolderListTest, WhenTheStoreRefusesTheDeleteTheRowComesBack)
{
    env.addFolder(QStringLiteral("Office"));
    // The trigger aborts every delete on groups, so the store refuses.
    env.stores.db().execute(
        QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON groups BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    FolderList *list = open();
    tapDelete(list, 1);
    window->finish();
    env.settle();
    EXPECT_EQ(env.rows(QStringLiteral("SELECT name FROM groups")), std::vector<std::string>{"'Office'"});
    // The refused delete brings the row back at index 1, at its natural height and with its title.
    platform::ui::SwipeRow *row = list->list()->rowAt(1);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(list->swipeGroup()->find(row->key()), nullptr) << "the row is at rest again";
    EXPECT_EQ(row->height(), int(list->list()->naturalRowHeight()));
    EXPECT_EQ(list->entryAt(1)->title(), QStringLiteral("Office"));
}

} // namespace
