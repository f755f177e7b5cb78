/*
 * Tests the group cubit against real test stores. Each test builds a cubit over a group service,
 * drives it through add, update, delete or load calls, and blocks on every returned task with
 * waitForTask before checking anything. A listener registered with listen records each published
 * state, so both the number and the order of publications can be compared. One test also builds a
 * device cubit from the shared environment to show that deleting a group leaves the device cubit's
 * state alone until that cubit reloads.
 */
#include "DeviceCubitTestSupport.h"
#include "cubit/device_group_cubit/device_group_cubit.h"

#include <gtest/gtest.h>

namespace {

using app::DeviceGroup;
using app::DeviceGroupCubit;
using app::DeviceGroupState;
using devicecubittest::DeviceCubitEnvironment;
using testsupport::waitForTask;

// Joins the group names with commas in the order the state holds them, so an expected string pins
// both the names and their order.
std::string namesOf(const DeviceGroupState &state)
{
    QStringList names;
    for (const DeviceGroup &group : state.groups)
        names.append(group.name);
    return names.join(QLatin1Char(',')).toStdString();
}

TEST(DeviceGroupCubitTest, EveryChangePublishesTheReloadedFolders)
{
    testsupport::TestStores stores;
    DeviceGroupCubit cubit(DeviceGroupState{}, stores.groups);
    std::vector<std::string> published;
    // The handle is held in a named variable for the whole test, so the listener records across
    // all three calls below; it writes into published by reference.
    auto recording = cubit.listen([&](const DeviceGroupState &state) { published.push_back(namesOf(state)); });

    waitForTask(cubit.addGroup(QStringLiteral("office")));
    waitForTask(cubit.addGroup(QStringLiteral("Attic")));
    // Id 1 is the first group added, "office", so renaming it turns the list into Attic,Study.
    waitForTask(cubit.updateGroup(DeviceGroup{1, QStringLiteral("Study")}));

    // One publication per call, each the whole list as reread from the store; the second call
    // shows Attic placed before office.
    EXPECT_EQ(published, (std::vector<std::string>{"office", "Attic,office", "Attic,Study"}));
}

TEST(DeviceGroupCubitTest, AddingLeavesTheCallersNameIntact)
{
    testsupport::TestStores stores;
    DeviceGroupCubit cubit(DeviceGroupState{}, stores.groups);
    // Text on the heap, shared with the caller (a literal would hide a double release).
    const QString name = QStringLiteral("Office ") + QString::number(7);
    waitForTask(cubit.addGroup(name));
    EXPECT_EQ(name, QStringLiteral("Office 7"));
    EXPECT_EQ(namesOf(cubit.state()), "Office 7");
}

TEST(DeviceGroupCubitTest, DeletingAFolderLeavesTheDeviceListToItsCaller)
{
    DeviceCubitEnvironment env;
    env.seed(2);
    env.stores.db().execute(QStringLiteral("INSERT INTO groups (id, name) VALUES (1, 'Office'), (2, 'Attic')"));
    env.stores.db().execute(QStringLiteral("UPDATE devices SET groupId = 1"));
    app::DeviceCubit devices(env.initialState(), env.services());
    DeviceGroupCubit groups(DeviceGroupState{waitForTask(env.stores.groups->groups())}, env.stores.groups);

    // Index 1 holds Office because the loaded list puts Attic first. Only the group cubit hears of
    // the delete.
    waitForTask(groups.deleteGroup(groups.state().groups.at(1))); // Office
    EXPECT_EQ(namesOf(groups.state()), "Attic");
    // The device cubit still holds the group id it started with, because nothing has told it of
    // the delete.
    for (const app::DevicePtr &device : devices.state().devices)
        EXPECT_EQ(device->groupId(), 1);

    // Reloading from the store shows that the devices are in no group after the delete.
    waitForTask(devices.loadDevices());
    for (const app::DevicePtr &device : devices.state().devices)
        EXPECT_EQ(device->groupId(), std::nullopt);
}

TEST(DeviceGroupCubitTest, AFailedStoreOperationPublishesNothing)
{
    // A group service without a database: every store operation fails.
    DeviceGroupCubit cubit(DeviceGroupState{{DeviceGroup{1, QStringLiteral("Office")}}},
                           std::make_shared<app::GroupService>(nullptr));
    int published = 0;
    auto counting = cubit.listen([&](const DeviceGroupState &) { ++published; });
    // Both the add and the load throw the store's error out of their tasks. The count and the
    // unchanged state then show that neither call published anything.
    EXPECT_THROW(waitForTask(cubit.addGroup(QStringLiteral("New"))), app::sqlite::Error);
    EXPECT_THROW(waitForTask(cubit.loadGroups()), app::sqlite::Error);
    EXPECT_EQ(published, 0);
    EXPECT_EQ(namesOf(cubit.state()), "Office");
}

} // namespace
