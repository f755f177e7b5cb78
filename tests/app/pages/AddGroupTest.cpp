/*
 * Exercises the folder form page (AddGroup), for both adding and renaming, inside a real
 * PanelWindow over a PagesEnvironment. Each test pushes a state onto the page stack, lets the
 * window build the page, types into its name field and taps save, then checks the groups table,
 * the page stack, and the analytics and haptics fakes. Saving runs asynchronously, so tests either
 * poll with runUntil for the navigation or call settle before checking. The cases cover trimming,
 * a blank name, an unchanged rename, a double tap and a failing insert.
 */
#include "PagesTestSupport.h"
#include "pages/add-group.page.h"
#include "pages/folder-list.page.h"
#include "widgets/gradient-button.widget.h"
#include "widgets/input-field.widget.h"
#include "widgets/panel-header-row.widget.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

using namespace app;
using namespace pagestest;
using platform::bloc::makeState;

class AddGroupTest : public ::testing::Test
{
protected:
    // The window is built first and the state pushed after it; finish then runs the transition to
    // its end, after which page<AddGroup>() returns the page built for that state. Assigning
    // window destroys any window an earlier call made.
    AddGroup *open(DeviceManagementStatePtr state)
    {
        window = std::make_unique<PanelWindow>(env);
        env.pages().push(std::move(state));
        window->finish();
        return window->page<AddGroup>();
    }

    // Selecting all and pressing Backspace clears the field even when the page prefilled a name,
    // as the edit state does. keyClicks then sends each character as a key event, so the line
    // edit's own input handling runs.
    static void type(AddGroup *page, const QString &text)
    {
        QLineEdit *edit = page->nameField()->lineEdit();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }

    PagesEnvironment env;
    std::unique_ptr<PanelWindow> window;
};

// "Attic" exists beforehand so the name-ordered query shows the new row next to an old one; "
// Office  " must be stored as 'Office', and the stack must shrink to a single entry, the folder
// list.
TEST_F(AddGroupTest, AddingStoresTheTrimmedNameAndShowsTheFolderListAlone)
{
    env.addFolder(QStringLiteral("Attic"));
    AddGroup *page = open(makeState<AddGroupState>());
    EXPECT_EQ(page->header()->titleLabel()->text(), QStringLiteral("Add Folder"));
    type(page, QStringLiteral("  Office  "));
    tap(page->saveButton());
    // The save completes asynchronously; polling on the stack size waits for the navigation rather
    // than for a fixed time.
    ASSERT_TRUE(testsupport::runUntil([&] { return env.pages().stack().size() == 1; }));
    EXPECT_EQ(env.rows(QStringLiteral("SELECT name FROM groups ORDER BY name")),
              (std::vector<std::string>{"'Attic'", "'Office'"}));
    EXPECT_TRUE(env.pages().state().is<FolderListState>());
    EXPECT_EQ(env.cubits.analytics->eventNames(), QStringList{"add_folder"});
    EXPECT_EQ(env.cubits.haptics->played, QStringList{"selectionClick"});
}

// Four spaces trim to an empty name, so after settling there is no row, no event, no haptic, and
// the form is still the current state.
TEST_F(AddGroupTest, ABlankNameDoesNothingAtAll)
{
    AddGroup *page = open(makeState<AddGroupState>());
    type(page, QStringLiteral("    "));
    tap(page->saveButton());
    env.settle();
    EXPECT_TRUE(env.rows(QStringLiteral("SELECT name FROM groups")).empty());
    EXPECT_TRUE(env.cubits.analytics->eventNames().isEmpty());
    EXPECT_TRUE(env.cubits.haptics->played.isEmpty());
    EXPECT_TRUE(env.pages().state().is<AddGroupState>());
}

// EditGroupState prefills the field with the stored name; saving it unchanged still logs
// update_folder and returns to the folder list, and the row keeps its id, as the expected
// "%1|'Office'" row shows.
TEST_F(AddGroupTest, RenamingGoesBackOnePageEvenWithTheSameName)
{
    const qint64 office = env.addFolder(QStringLiteral("Office"));
    AddGroup *page = open(makeState<EditGroupState>(DeviceGroup{office, QStringLiteral("Office")}));
    EXPECT_EQ(page->header()->titleLabel()->text(), QStringLiteral("Edit Folder"));
    EXPECT_EQ(page->nameField()->lineEdit()->text(), QStringLiteral("Office"));
    tap(page->saveButton());
    ASSERT_TRUE(testsupport::runUntil([&] { return env.pages().state().is<FolderListState>(); }));
    EXPECT_EQ(env.cubits.analytics->eventNames(), QStringList{"update_folder"});
    EXPECT_EQ(env.rows(QStringLiteral("SELECT id, name FROM groups")),
              std::vector<std::string>{QStringLiteral("%1|'Office'").arg(office).toStdString()});
}

TEST_F(AddGroupTest, ADoubleTapStoresOneFolder)
{
    AddGroup *page = open(makeState<AddGroupState>());
    type(page, QStringLiteral("Office"));
    tap(page->saveButton());
    // isSaving is already true right after the first tap, before any event loop run; the second
    // tap made in that state must not add a second row or a second add_folder event.
    EXPECT_TRUE(page->isSaving());
    tap(page->saveButton());
    env.settle();
    EXPECT_EQ(env.rows(QStringLiteral("SELECT name FROM groups")), std::vector<std::string>{"'Office'"});
    EXPECT_EQ(env.cubits.analytics->eventNames(), QStringList{"add_folder"});
}

TEST_F(AddGroupTest, WhenTheStoreFailsThePageStaysAndCanTryAgain)
{
    // The trigger aborts every insert into groups, so the store call fails.
    env.stores.db().execute(
        QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON groups BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    AddGroup *page = open(makeState<AddGroupState>());
    type(page, QStringLiteral("Office"));
    tap(page->saveButton());
    env.settle();
    EXPECT_TRUE(env.pages().state().is<AddGroupState>());
    // The page must be the same object, with isSaving cleared so the button works again.
    EXPECT_EQ(window->page<AddGroup>(), page);
    EXPECT_FALSE(page->isSaving());
    EXPECT_TRUE(env.cubits.haptics->played.isEmpty()) << "no haptic, no navigation";

    // With the trigger gone, tapping save on that same page instance stores the folder without
    // reopening the form.
    env.stores.db().execute(QStringLiteral("DROP TRIGGER refuse"));
    tap(page->saveButton());
    ASSERT_TRUE(testsupport::runUntil([&] { return env.pages().state().is<FolderListState>(); }));
    EXPECT_EQ(env.rows(QStringLiteral("SELECT name FROM groups")), std::vector<std::string>{"'Office'"});
}

} // namespace
