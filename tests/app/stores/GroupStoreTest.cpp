/*
 * Tests the folder store through GroupService, on fresh TestStores in each test. It covers listing
 * order, verbatim names, renames by id, what deleting a folder does to its devices, a deletion
 * that fails partway, and rows that cannot be read. names lists the folder names in the order
 * groups() returns them.
 */
#include "services/group.service.h"
#include "support/TestStores.h"
#include "support/WaitForTask.h"

#include <gtest/gtest.h>

namespace {

using app::DeviceGroup;
using app::GroupService;
using testsupport::TestStores;
using testsupport::waitForTask;

std::vector<std::string> names(GroupService &service)
{
    std::vector<std::string> result;
    for (const DeviceGroup &group : waitForTask(service.groups()))
        result.push_back(group.name.toStdString());
    return result;
}

TEST(GroupStoreTest, FoldersComeInBinaryNameOrder)
{
    TestStores stores;
    for (const char *name : {"garage", "Office", "Attic", "office"})
        waitForTask(stores.groups->addGroup(DeviceGroup{std::nullopt, QString::fromLatin1(name)}));
    // Byte order puts every capital before any small letter, so Office comes before garage, and
    // names differing only in case are both kept.
    EXPECT_EQ(names(*stores.groups), (std::vector<std::string>{"Attic", "Office", "garage", "office"}));
}

TEST(GroupStoreTest, NamesAreStoredVerbatimAndRenamedById)
{
    TestStores stores;
    GroupService &service = *stores.groups;
    const QString tricky = QStringLiteral("Bob's \"lab\"; DROP TABLE groups;--");
    waitForTask(service.addGroup(DeviceGroup{std::nullopt, tricky}));
    waitForTask(service.addGroup(DeviceGroup{std::nullopt, QStringLiteral("Other")}));
    const auto groups = waitForTask(service.groups());
    ASSERT_EQ(groups.size(), 2);
    // The first folder added gets id 1 and its name back unchanged.
    EXPECT_EQ(groups.at(0), (DeviceGroup{1, tricky}));

    waitForTask(service.updateGroup(DeviceGroup{2, QStringLiteral("A 'renamed' one")}));
    // updateGroup without an id, or with an id that is not stored, changes nothing.
    waitForTask(service.updateGroup(DeviceGroup{std::nullopt, QStringLiteral("no id")}));
    waitForTask(service.updateGroup(DeviceGroup{99, QStringLiteral("unknown id")}));
    EXPECT_EQ(stores.dump(QStringLiteral("SELECT id, name FROM groups ORDER BY id")),
              (std::vector<std::string>{"1|'Bob's \"lab\"; DROP TABLE groups;--'", "2|'A 'renamed' one'"}));
}

TEST(GroupStoreTest, DeletingAFolderUngroupsOnlyItsDevices)
{
    TestStores stores;
    GroupService &service = *stores.groups;
    waitForTask(service.addGroup(DeviceGroup{std::nullopt, QStringLiteral("Office")}));
    waitForTask(service.addGroup(DeviceGroup{std::nullopt, QStringLiteral("Attic")}));
    // These device rows set only id, name and groupId and leave the rest NULL; devices 1 and 3 are
    // in folder 1 and device 2 in folder 2.
    stores.db().execute(QStringLiteral("INSERT INTO devices (id, name, groupId) VALUES (1, 'a', 1), (2, 'b', 2), "
                                       "(3, 'c', 1), (4, 'd', NULL)"));

    waitForTask(service.deleteGroup(DeviceGroup{1, QStringLiteral("Office")}));

    EXPECT_EQ(names(*stores.groups), std::vector<std::string>{"Attic"});
    // Only folder 1's devices lose their group, and device 2 keeps folder 2.
    EXPECT_EQ(stores.dump(QStringLiteral("SELECT id, groupId FROM devices ORDER BY id")),
              (std::vector<std::string>{"1|NULL", "2|2", "3|NULL", "4|NULL"}));
}

TEST(GroupStoreTest, DeletingAFolderIsAllOrNothing)
{
    TestStores stores;
    waitForTask(stores.groups->addGroup(DeviceGroup{std::nullopt, QStringLiteral("Office")}));
    stores.db().execute(QStringLiteral("INSERT INTO devices (id, name, groupId) VALUES (1, 'a', 1)"));
    // Makes the ungrouping fail after the folder row is already deleted.
    stores.db().execute(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE OF groupId ON devices "
                                       "BEGIN SELECT RAISE(ABORT, 'refused'); END"));

    // The failure reaches the awaiter as sqlite::Error. The checks after it show both the folder
    // row and the device's group restored, so deleting the folder and ungrouping its devices
    // succeed or fail together.
    EXPECT_THROW(waitForTask(stores.groups->deleteGroup(DeviceGroup{1, QStringLiteral("Office")})), app::sqlite::Error);

    EXPECT_EQ(names(*stores.groups), std::vector<std::string>{"Office"});
    EXPECT_EQ(stores.dump(QStringLiteral("SELECT id, groupId FROM devices")), std::vector<std::string>{"1|1"});
}

TEST(GroupStoreTest, AFolderRowThatCannotBeReadIsSkippedAndKept)
{
    TestStores stores;
    for (const char *name : {"Office", "Attic"})
        waitForTask(stores.groups->addGroup(DeviceGroup{std::nullopt, QString::fromLatin1(name)}));
    // Written by something else: a name that is no text.
    stores.db().execute(QStringLiteral("INSERT INTO groups (name) VALUES (x'00ff')"));

    // The third row, whose name is a blob, is left out of the list but is still present by id.
    EXPECT_EQ(names(*stores.groups), (std::vector<std::string>{"Attic", "Office"}));
    EXPECT_EQ(stores.dump(QStringLiteral("SELECT id FROM groups ORDER BY id")),
              (std::vector<std::string>{"1", "2", "3"}));
}

} // namespace
