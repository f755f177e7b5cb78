/*
 * Tests the device form, AddDevice and EditDevice built on DeviceFormPage, inside a PanelWindow:
 * filling its five fields, choosing a folder from its popup menu, validating on submit, and what
 * ends up in the devices table, on the page stack and in analytics. Fields are addressed by index
 * in the order name, MAC, IP, ping, port, which fill and the assertions rely on. TestMetrics hands
 * the KeyboardCubit a keyboard inset set by the test, to check that a focused field scrolls just
 * above the keyboard. Other cases cover double submits, a folder deleted while the form is open,
 * the form's horizontal symmetry with a hidden scroll bar, and the tutorial link.
 */
#include "PagesTestSupport.h"
#include "cubit/keyboard_cubit/keyboard_cubit.h"
#include "pages/add-device.page.h"
#include "pages/folder-contents.page.h"
#include "platform/ui/PopupMenu.h"
#include "widgets/gradient-button.widget.h"
#include "widgets/input-field.widget.h"
#include "widgets/panel-header-row.widget.h"
#include "widgets/widget.helper.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace {

using namespace app;
using namespace pagestest;
using platform::bloc::makeState;

// Window metrics the test sets: the keyboard's height in device pixels.
class TestMetrics final : public WindowMetrics
{
public:
    // With a ratio of 1, device pixels equal widget pixels, so the keyboard test can expect the
    // spacer to be exactly as tall as the inset it sets.
    qreal bottomViewInset() const override { return inset; }
    qreal devicePixelRatio() const override { return 1; }
    qreal inset = 0;
};

class DeviceFormPageTest : public ::testing::Test
{
protected:
    // Same sequence as building a window, pushing the state and finishing the transition; the
    // template argument selects which page class, AddDevice or EditDevice, is fetched from the
    // window.
    template <typename Page> Page *open(DeviceManagementStatePtr state)
    {
        window = std::make_unique<PanelWindow>(env);
        env.pages().push(std::move(state));
        window->finish();
        return window->page<Page>();
    }

    // Replaces the field's text as a user would: select all, erase, type.
    static void type(InputField *field, const QString &text)
    {
        QLineEdit *edit = field->lineEdit();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }

    // Texts go into fields by position, so a shorter list leaves the later fields as they were;
    // the list must not hold more entries than the page has fields.
    static void fill(DeviceFormPage *page, const QStringList &texts) // name, MAC, IP, ping, port
    {
        for (int i = 0; i < texts.size(); ++i)
            type(page->fields().at(i), texts.at(i));
    }

    // Columns follow the table, not the form: ipAddress comes before macAddress and port before
    // pingAddress, so expected rows list the IP text ahead of the MAC. Ordering by id keeps the
    // rows in a fixed order.
    std::vector<std::string> storedDevices()
    {
        return env.rows(QStringLiteral("SELECT id, name, ipAddress, macAddress, port, pingAddress, groupId FROM "
                                       "devices ORDER BY id"));
    }

    PagesEnvironment env;
    std::unique_ptr<PanelWindow> window;
};

// Two folders exist, so the folder selector is shown, and the state's folder id preselects
// "Office". The expected id 1 holds because no device was stored before.
TEST_F(DeviceFormPageTest, AddingFromAFolderStoresTheDeviceThereAndShowsThatFolder)
{
    const qint64 office = env.addFolder(QStringLiteral("Office"));
    env.addFolder(QStringLiteral("Attic"));
    auto *page = open<AddDevice>(makeState<AddDeviceState>(nullptr, office));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->header()->titleLabel()->text(), QStringLiteral("Add Device"));
    EXPECT_TRUE(page->folderSelector()->isVisible());
    EXPECT_EQ(page->selectedFolderLabel()->text(), QStringLiteral("Office"));

    fill(page, {QStringLiteral("NAS"), QStringLiteral("aa-bb-cc-dd-ee-ff"), QStringLiteral("nas.local"),
                QStringLiteral("192.168.0.15"), QStringLiteral("9")});
    tap(page->submitButton());
    env.settle();
    EXPECT_EQ(storedDevices(), std::vector<std::string>{QStringLiteral("1|'NAS'|'nas.local'|'aa-bb-cc-dd-ee-ff'|9|'"
                                                                       "192.168.0.15'|%1")
                                                            .arg(office)
                                                            .toStdString()});
    // Only the form was pushed, yet afterwards the stack is the folder list with the office's
    // folder contents on top: the form is replaced by the folder it stored into.
    ASSERT_EQ(env.pages().stack().size(), 2u);
    EXPECT_TRUE(env.pages().stack().front().is<FolderListState>());
    ASSERT_TRUE(env.pages().state().is<FolderContentsState>());
    EXPECT_EQ(env.pages().state().as<FolderContentsState>()->group->id, office);
    EXPECT_EQ(env.cubits.analytics->eventNames(), (QStringList{"add_device_form_valid", "add_device"}));
}

TEST_F(DeviceFormPageTest, WithoutFoldersThereIsNoSelectorAndAllDevicesFollowAlone)
{
    // The scanned device fills every field: its second argument lands in the IP field and the
    // QHostAddress in the ping field, as the expected texts show.
    auto scanned = std::make_shared<Device>(QStringLiteral("Found"), QStringLiteral("192.168.0.255"),
                                            MacAddress(QStringLiteral("AA:BB:CC:DD:EE:FF")), 9,
                                            QHostAddress(QStringLiteral("192.168.0.20")));
    auto *page = open<AddDevice>(makeState<AddDeviceState>(scanned));
    EXPECT_FALSE(page->folderSelector()->isVisible());
    QStringList texts;
    for (InputField *field : page->fields())
        texts.append(field->lineEdit()->text());
    EXPECT_EQ(texts, (QStringList{"Found", "AA:BB:CC:DD:EE:FF", "192.168.0.255", "192.168.0.20", "9"}));

    tap(page->submitButton());
    env.settle();
    EXPECT_EQ(storedDevices().size(), 1u);
    // With no folders the stack ends as a single folder contents state with a null group, that is,
    // all devices.
    ASSERT_EQ(env.pages().stack().size(), 1u);
    ASSERT_TRUE(env.pages().state().is<FolderContentsState>());
    EXPECT_FALSE(env.pages().state().as<FolderContentsState>()->group);
}

TEST_F(DeviceFormPageTest, BadInputShowsTheFirstMessageAndStoresNothing)
{
    auto *page = open<AddDevice>(makeState<AddDeviceState>());
    // The name is empty while the port is 99999; only the name message is shown, being the first
    // failing check, and the invalid form is logged once.
    fill(page, {QString(), QStringLiteral("AA:BB:CC:DD:EE:FF"), QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.1"),
                QStringLiteral("99999")});
    // "99999" is five digits, so the port field takes all of it; compare the six-digit case below.
    EXPECT_EQ(page->fields().at(4)->lineEdit()->text(), QStringLiteral("99999"));
    tap(page->submitButton());
    env.settle();
    EXPECT_EQ(env.alertsSeen, std::vector<QString>{QStringLiteral("Please enter a valid device name")});
    EXPECT_EQ(env.cubits.haptics->played.last(), QStringLiteral("heavyImpact"));
    EXPECT_TRUE(storedDevices().empty());
    EXPECT_TRUE(env.pages().state().is<AddDeviceState>()) << "the page stays";
    EXPECT_EQ(window->page<AddDevice>(), page);
    EXPECT_EQ(page->fields().at(1)->lineEdit()->text(), QStringLiteral("AA:BB:CC:DD:EE:FF")) << "texts are kept";
    EXPECT_EQ(env.cubits.analytics->eventNames(), QStringList{"add_device_form_invalid"});

    // The MAC field drops what it does not allow; the port takes five digits.
    type(page->fields().at(1), QStringLiteral("AA g:BB"));
    // The space and the "g" are dropped, leaving "AA:BB".
    EXPECT_EQ(page->fields().at(1)->lineEdit()->text(), QStringLiteral("AA:BB"));
    type(page->fields().at(4), QStringLiteral("123456"));
    // The sixth digit is refused, leaving "12345".
    EXPECT_EQ(page->fields().at(4)->lineEdit()->text(), QStringLiteral("12345"));
}

TEST_F(DeviceFormPageTest, ADoubleTapStoresOneDevice)
{
    auto *page = open<AddDevice>(makeState<AddDeviceState>());
    fill(page, {QStringLiteral("PC"), QStringLiteral("AA:BB:CC:DD:EE:FF"), QStringLiteral("10.0.0.1"),
                QStringLiteral("10.0.0.1"), QStringLiteral("9")});
    // Both submits run back to back with no event loop in between; the second must store nothing
    // and log no second add_device.
    page->submit();
    page->submit(); // the page is still there, fading out
    env.settle();
    EXPECT_EQ(storedDevices().size(), 1u);
    EXPECT_EQ(env.cubits.analytics->eventNames().count(QStringLiteral("add_device")), 1);
}

TEST_F(DeviceFormPageTest, AFolderDeletedWhileThePageIsOpenIsNotStored)
{
    const qint64 office = env.addFolder(QStringLiteral("Office"));
    env.addFolder(QStringLiteral("Attic"));
    auto *page = open<AddDevice>(makeState<AddDeviceState>(nullptr, office));
    // The folder is deleted through the groups store after the page opened; the label must fall
    // back to "No folder" at once.
    testsupport::waitForTask(env.groups().deleteGroup(DeviceGroup{office, QStringLiteral("Office")}));
    EXPECT_EQ(page->selectedFolderLabel()->text(), QStringLiteral("No folder"));

    fill(page, {QStringLiteral("PC"), QStringLiteral("AA:BB:CC:DD:EE:FF"), QStringLiteral("10.0.0.1"),
                QStringLiteral("10.0.0.1"), QStringLiteral("9")});
    tap(page->submitButton());
    env.settle();
    ASSERT_EQ(storedDevices().size(), 1u);
    // groupId is the last column, so a row ending in NULL means the device was stored without a
    // folder.
    EXPECT_TRUE(QString::fromStdString(storedDevices().front()).endsWith(QStringLiteral("|NULL")));
    ASSERT_TRUE(env.pages().state().is<FolderContentsState>());
    EXPECT_FALSE(env.pages().state().as<FolderContentsState>()->group) << "all devices, above the folder list";
    // Two entries: the folder list, with the all-devices contents above it.
    EXPECT_EQ(env.pages().stack().size(), 2u);
}

TEST_F(DeviceFormPageTest, TheFolderMenuChoosesAFolderOrNone)
{
    const qint64 attic = env.addFolder(QStringLiteral("Attic"));
    env.addFolder(QStringLiteral("Office"));
    auto *page = open<AddDevice>(makeState<AddDeviceState>());
    auto *name = page->selectedFolderLabel();
    EXPECT_EQ(name->text(), QStringLiteral("No folder"));
    // With no folder chosen the label uses the hint color; after a choice it switches to the input
    // text color.
    EXPECT_TRUE(near(name->palette().color(QPalette::WindowText), lightTheme().inputHintColor));

    page->openFolderMenu();
    platform::ui::PopupMenu *menu = page->folderMenu();
    ASSERT_NE(menu, nullptr);
    QStringList labels;
    for (const auto &item : menu->items())
        labels.append(item.label);
    // "No folder" comes first, followed by the folders.
    EXPECT_EQ(labels, (QStringList{"No folder", "Attic", "Office"}));
    // Emitting triggered with a folder id as text picks that folder, as choosing its menu row
    // would.
    Q_EMIT menu->triggered(QString::number(attic));
    EXPECT_EQ(page->selectedGroupId(), attic);
    EXPECT_EQ(name->text(), QStringLiteral("Attic"));
    EXPECT_TRUE(near(name->palette().color(QPalette::WindowText), lightTheme().inputTextColor));

    page->openFolderMenu();
    // The text "-1" picks "No folder", which leaves selectedGroupId empty.
    Q_EMIT page->folderMenu()->triggered(QStringLiteral("-1"));
    EXPECT_EQ(page->selectedGroupId(), std::nullopt);
}

TEST_F(DeviceFormPageTest, WithAHundredFoldersTheMenuFitsTheWindowAndShowsThePreselectedFolder)
{
    // The hundred inserts run inside one transaction; settle after COMMIT lets pending work finish
    // before the page opens.
    env.stores.db().execute(QStringLiteral("BEGIN"));
    qint64 preselected = 0;
    for (int i = 0; i < 100; ++i) {
        // The number is padded to three digits, so i = 80 gives "Folder 080", the label checked
        // below.
        const qint64 id = env.addFolder(QStringLiteral("Folder %1").arg(i, 3, 10, QLatin1Char('0')));
        if (i == 80)
            preselected = id;
    }
    env.stores.db().execute(QStringLiteral("COMMIT"));
    env.settle();
    auto *page = open<AddDevice>(makeState<AddDeviceState>(nullptr, preselected));
    page->openFolderMenu();
    platform::ui::PopupMenu *menu = page->folderMenu();
    ASSERT_NE(menu, nullptr);
    // A hundred folders plus the "No folder" entry make 101 items.
    ASSERT_EQ(menu->items().size(), 101u);
    EXPECT_TRUE(window->window.geometry().contains(menu->geometry()));
    const int index = menu->currentIndex();
    ASSERT_GE(index, 0);
    EXPECT_EQ(menu->items()[size_t(index)].label, QStringLiteral("Folder 080"));
    // itemRect inside cardRect means the menu was scrolled so the preselected row is visible
    // without user scrolling.
    EXPECT_TRUE(menu->cardRect().contains(menu->itemRect(index))) << "the preselected folder is in view";
    menu->close();
}

TEST_F(DeviceFormPageTest, TheFormHasEqualRoomLeftAndRightAndNoScrollBar)
{
    env.addFolder(QStringLiteral("Attic"));
    // At 390 by 420 the form is taller than the page, hence a scroll maximum above zero.
    window = std::make_unique<PanelWindow>(env, QSize(390, 420)); // short: the form scrolls
    env.pages().push(makeState<AddDeviceState>());
    window->finish();
    auto *page = window->page<AddDevice>();
    ASSERT_NE(page, nullptr);
    QScrollArea *area = page->scrollArea();
    ASSERT_GT(area->verticalScrollBar()->maximum(), 0);
    EXPECT_FALSE(area->verticalScrollBar()->isVisible());
    for (InputField *field : page->fields()) {
        const QRect onPage(field->mapTo(page, QPoint(0, 0)), field->size());
        // right() is inclusive, so width - 1 - right() is the room on the right; for example, on a
        // 390-wide page a field spanning x 20 to 369 has 20 on each side.
        EXPECT_EQ(onPage.left(), page->width() - 1 - onPage.right()) << field->objectName().toStdString();
    }
}

TEST_F(DeviceFormPageTest, EditShowsTheStoredTextsAndSavesUnderTheSameId)
{
    const qint64 office = env.addFolder(QStringLiteral("Office"));
    const qint64 id = env.addDevice(QStringLiteral("PC"), office, QStringLiteral("aa-bb-cc-dd-ee-ff"));
    DevicePtr device = env.devices().state().devices.first();
    auto *page = open<EditDevice>(makeState<EditDeviceState>(device));
    EXPECT_EQ(page->header()->titleLabel()->text(), QStringLiteral("Edit Device"));
    EXPECT_EQ(page->fields().at(1)->lineEdit()->text(), QStringLiteral("aa-bb-cc-dd-ee-ff"));
    EXPECT_EQ(page->selectedGroupId(), office);

    // Cleared name: the message, nothing stored.
    type(page->fields().at(0), QString());
    tap(page->submitButton());
    // Checked without settling: the message appears during the tap itself.
    EXPECT_EQ(env.alertsSeen, std::vector<QString>{QStringLiteral("Please enter a valid device name")});

    type(page->fields().at(0), QStringLiteral("Renamed"));
    // Selecting no folder turns the folder into NULL in the row and sends navigation to all
    // devices.
    page->selectGroup(std::nullopt);
    tap(page->submitButton());
    env.settle();
    EXPECT_EQ(storedDevices(), std::vector<std::string>{QStringLiteral("%1|'Renamed'|'10.0.0.1'|'aa-bb-cc-dd-ee-ff'|9|"
                                                                       "'10.0.0.1'|NULL")
                                                            .arg(id)
                                                            .toStdString()});
    // The invalid submit is logged too, before the valid one and the update.
    EXPECT_EQ(env.cubits.analytics->eventNames(),
              (QStringList{"edit_device_form_invalid", "edit_device_form_valid", "update_device"}));
    ASSERT_TRUE(env.pages().state().is<FolderContentsState>());
    EXPECT_FALSE(env.pages().state().as<FolderContentsState>()->group);
}

TEST_F(DeviceFormPageTest, TheTutorialLinkOpensTheWebsitesTutorial)
{
    auto *page = open<AddDevice>(makeState<AddDeviceState>());
    page->openTutorial();
    ASSERT_EQ(env.cubits.urlOpener->opened.size(), 1);
    // Only the end of the URL, its query and fragment, is compared.
    EXPECT_TRUE(
        env.cubits.urlOpener->opened.first().toString().endsWith(QStringLiteral("?modalRef=pelzuTutorial#about")));
}

TEST_F(DeviceFormPageTest, AFieldUnderTheKeyboardScrollsJustAboveIt)
{
    auto metrics = std::make_shared<TestMetrics>();
    // Registered before the page opens, so the KeyboardCubit the page obtains reads the test's
    // metrics.
    env.cubits.provider.provide<KeyboardCubit>(
        [metrics](CubitProvider &) { return std::make_unique<KeyboardCubit>(metrics); });
    auto *page = open<AddDevice>(makeState<AddDeviceState>());
    InputField *port = page->fields().at(4);
    FormControl &control = page->form().port;
    // The port field, the last one, gets focus before the keyboard appears, so it is the field
    // that has to move.
    control.focusNode.setHasFocus(true);
    const int keyboard = 300;
    metrics->inset = keyboard;
    // didChangeMetrics makes the cubit read the new inset; the page answers with a spacer of that
    // height.
    env.cubits.provider.get<KeyboardCubit>().didChangeMetrics();
    EXPECT_EQ(page->keyboardSpacer()->height(), keyboard);
    // finish runs the scroll to its end before the field's bounds are read.
    window->finish();
    const QRect bounds = WidgetHelper::getBounds(*port);
    // The field's bottom edge must sit exactly on the keyboard's top: with a 300-pixel keyboard,
    // window height minus 300.
    EXPECT_EQ(bounds.y() + bounds.height(), window->window.height() - keyboard);
}

} // namespace
