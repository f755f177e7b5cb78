#include "DeviceCubitTestSupport.h"

#include <QTimer>

#include <gtest/gtest.h>

namespace {

using app::DeviceAwakeStatusEnum;
using app::DeviceCubit;
using app::DevicePtr;
using app::DeviceState;
using devicecubittest::DeviceCubitEnvironment;
using testsupport::waitForTask;

std::vector<qint64> idsOf(const DeviceState &state)
{
    std::vector<qint64> ids;
    for (const DevicePtr &device : state.devices)
        ids.push_back(device->id().value_or(-1));
    return ids;
}

std::optional<qint64> selectedId(const DeviceState &state)
{
    return state.selectedDevice ? state.selectedDevice->id() : std::nullopt;
}

int activeTimers(const QObject &object)
{
    int active = 0;
    for (const QTimer *timer : object.findChildren<QTimer *>())
        active += timer->isActive() ? 1 : 0;
    return active;
}

class DeviceCubitTest : public ::testing::Test
{
protected:
    DeviceCubitEnvironment env;
};

TEST_F(DeviceCubitTest, SelectionFollowsTheIdAcrossReloads)
{
    env.seed(3);
    DeviceCubit cubit(env.initialState(), env.services());
    cubit.selectDevice(cubit.state().devices.at(1));
    const DevicePtr oldB = cubit.state().selectedDevice;

    waitForTask(cubit.deleteDevice(*cubit.state().devices.at(0)));
    EXPECT_EQ(idsOf(cubit.state()), (std::vector<qint64>{2, 3}));
    EXPECT_EQ(selectedId(cubit.state()), 2);
    // The new object of that row, not the one from before the reload.
    EXPECT_EQ(cubit.state().selectedDevice, cubit.state().devices.at(0));
    EXPECT_NE(cubit.state().selectedDevice, oldB);

    waitForTask(cubit.deleteDevice(*cubit.state().selectedDevice));
    EXPECT_EQ(idsOf(cubit.state()), std::vector<qint64>{3});
    EXPECT_EQ(selectedId(cubit.state()), 3);

    waitForTask(cubit.deleteDevice(*cubit.state().selectedDevice));
    EXPECT_TRUE(cubit.state().devices.isEmpty());
    EXPECT_FALSE(cubit.state().selectedDevice);
}

TEST_F(DeviceCubitTest, TheFirstDeviceAddedIsSelectedAndLaterOnesAreNot)
{
    DeviceCubit cubit(env.initialState(), env.services());
    EXPECT_FALSE(cubit.state().selectedDevice);

    waitForTask(cubit.addDevice(*DeviceCubitEnvironment::device(QStringLiteral("First"), 1)));
    ASSERT_EQ(cubit.state().devices.size(), 1);
    EXPECT_EQ(cubit.state().selectedDevice, cubit.state().devices.at(0));

    waitForTask(cubit.addDevice(*DeviceCubitEnvironment::device(QStringLiteral("Second"), 2)));
    ASSERT_EQ(cubit.state().devices.size(), 2);
    EXPECT_EQ(cubit.state().selectedDevice->name(), QStringLiteral("First"));
}

TEST_F(DeviceCubitTest, SelectionMovesWithoutWrappingAndClicksOnlyWhenItMoves)
{
    env.seed(3);
    DeviceCubit cubit(env.initialState(), env.services());
    int published = 0;
    auto counting = cubit.listen([&](const DeviceState &) { ++published; });

    cubit.selectPreviousDevice(); // on the first
    EXPECT_EQ(published, 0);
    EXPECT_TRUE(env.haptics->played.isEmpty());

    cubit.selectNextDevice();
    cubit.selectNextDevice();
    EXPECT_EQ(selectedId(cubit.state()), 3);
    EXPECT_EQ(published, 2);
    EXPECT_EQ(env.haptics->played.join(QLatin1Char(' ')).toStdString(), "selectionClick selectionClick");

    cubit.selectNextDevice(); // on the last
    EXPECT_EQ(published, 2);
    EXPECT_EQ(env.haptics->played.size(), 2);

    cubit.selectPreviousDevice();
    EXPECT_EQ(selectedId(cubit.state()), 2);
    EXPECT_EQ(env.haptics->played.size(), 3);
}

TEST_F(DeviceCubitTest, NoSelectionMeansNoMove)
{
    DeviceCubit cubit(env.initialState(), env.services());
    cubit.selectNextDevice();
    cubit.selectPreviousDevice();
    EXPECT_FALSE(cubit.state().selectedDevice);
    EXPECT_TRUE(env.haptics->played.isEmpty());
}

TEST_F(DeviceCubitTest, OneTimerAfterTwoCallsAndPendingDevicesAreNotPingedAgain)
{
    env.seed(2);
    DeviceCubit cubit(env.initialState(), env.services(), std::chrono::milliseconds(100));
    // The constructor checked both devices; the second call finds both pending.
    cubit.setAwakeStatusTimer();
    EXPECT_EQ(env.pinger->calls().size(), 2);
    EXPECT_EQ(env.pinger->calls().at(0).timeoutInMs, 60000);
    EXPECT_EQ(activeTimers(cubit), 1);

    env.pinger->answer(12.7); // the first device's check ends
    ASSERT_TRUE(testsupport::runUntil([&] { return env.pinger->calls().size() == 3; }));
    EXPECT_EQ(env.pinger->calls().at(2).address, QHostAddress(QStringLiteral("10.0.0.1")));
    testsupport::runUntil([&] { return env.pinger->calls().size() > 3; }, std::chrono::milliseconds(50));
    EXPECT_EQ(env.pinger->calls().size(), 3); // the second device is still pending

    cubit.dispose();
    EXPECT_EQ(activeTimers(cubit), 0);
}

TEST_F(DeviceCubitTest, TicksCheckTheDevicesOfTheListInForceThen)
{
    env.seed(1);
    DeviceCubit cubit(env.initialState(), env.services(), std::chrono::milliseconds(100));
    const DevicePtr original = cubit.state().devices.at(0);
    env.stores.db().execute(QStringLiteral("UPDATE devices SET pingAddress = '10.0.0.77'"));
    waitForTask(cubit.loadDevices()); // checks the new object at once
    ASSERT_EQ(env.pinger->calls().size(), 2);
    env.pinger->answer(1.0); // the replaced object's check
    env.pinger->answer(2.0);

    ASSERT_TRUE(testsupport::runUntil([&] { return env.pinger->calls().size() >= 3; }));
    // Every later ping is for the new object; the replaced one is not polled any more.
    for (qsizetype i = 1; i < env.pinger->calls().size(); ++i)
        EXPECT_EQ(env.pinger->calls().at(i).address, QHostAddress(QStringLiteral("10.0.0.77")));
    EXPECT_EQ(original->awakeStatus().value(), (app::DeviceAwakeStatus{DeviceAwakeStatusEnum::AWAKE, 1}));
}

TEST_F(DeviceCubitTest, AChangeReloadsWidgetsThenSyncsTheWatchThenPublishesWithoutWaiting)
{
    env.seed(2);
    DeviceCubit cubit(env.initialState(), env.services());
    cubit.listen(&cubit, [&](const DeviceState &state) {
        env.events->log.append(QStringLiteral("state:") + state.devices.at(0)->name());
        // Sent after the state, so the host sees it after any sync sent before the state.
        env.app->send(QStringLiteral("test/marker"), QByteArray());
    });
    env.host->setMessageHandler(QStringLiteral("test/marker"), [&](const QByteArray &, const auto &) {
        env.events->log.append(QStringLiteral("marker"));
    });

    const DevicePtr edited = DeviceCubitEnvironment::device(QStringLiteral("Renamed"), 1, 1);
    // The host never answers "syncDevices"; the edit still completes.
    waitForTask(cubit.editDevice(*edited));
    ASSERT_TRUE(testsupport::runUntil([&] { return env.events->log.contains(QStringLiteral("marker")); }));

    EXPECT_EQ(env.events->log.join(QLatin1Char(' ')).toStdString(), "reload state:Renamed sync marker");
}

TEST_F(DeviceCubitTest, AFailedStoreOperationPublishesReloadsAndSyncsNothing)
{
    env.seed(1);
    // A device service without a database: every store operation fails.
    DeviceCubit cubit(env.initialState(), env.services(std::make_shared<app::DeviceService>(nullptr, nullptr)));
    int published = 0;
    auto counting = cubit.listen([&](const DeviceState &) { ++published; });

    EXPECT_THROW(waitForTask(cubit.addDevice(*DeviceCubitEnvironment::device(QStringLiteral("X"), 9))),
                 app::sqlite::Error);
    EXPECT_THROW(waitForTask(cubit.deleteDevices()), app::sqlite::Error);
    testsupport::runFor(std::chrono::milliseconds(50));
    EXPECT_EQ(published, 0);
    EXPECT_TRUE(env.events->log.isEmpty());
}

TEST_F(DeviceCubitTest, ListOperationsMakeOneChange)
{
    env.seed(1);
    DeviceCubit cubit(env.initialState(), env.services());
    waitForTask(cubit.addDevices({DeviceCubitEnvironment::device(QStringLiteral("B"), 2),
                                  DeviceCubitEnvironment::device(QStringLiteral("C"), 3)}));
    EXPECT_EQ(idsOf(cubit.state()), (std::vector<qint64>{1, 2, 3}));
    EXPECT_EQ(selectedId(cubit.state()), 1);

    waitForTask(cubit.deleteDevices());
    EXPECT_TRUE(cubit.state().devices.isEmpty());
    EXPECT_FALSE(cubit.state().selectedDevice);
    EXPECT_EQ(env.stores.dump(QStringLiteral("SELECT id FROM devices")).size(), 0u);
    ASSERT_TRUE(testsupport::runUntil([&] { return env.events->log.count(QStringLiteral("sync")) == 2; }));
    EXPECT_EQ(env.events->log.count(QStringLiteral("reload")), 2);
}

TEST_F(DeviceCubitTest, ALatePingOfAReplacedDeviceIsHarmless)
{
    env.seed(2);
    auto cubit = std::make_unique<DeviceCubit>(env.initialState(), env.services());
    const QList<DevicePtr> replaced = cubit->state().devices;
    waitForTask(cubit->loadDevices());
    ASSERT_EQ(env.pinger->waiting(), 4); // the replaced objects' checks and the new ones'
    int published = 0;
    auto counting = cubit->listen([&](const DeviceState &) { ++published; });

    env.pinger->answer(5.0);
    env.pinger->fail();
    ASSERT_TRUE(testsupport::runUntil(
        [&] { return replaced.at(1)->awakeStatus().value().status == DeviceAwakeStatusEnum::NOT_AWAKE; }));
    EXPECT_EQ(replaced.at(0)->awakeStatus().value(), (app::DeviceAwakeStatus{DeviceAwakeStatusEnum::AWAKE, 5}));
    for (const DevicePtr &current : cubit->state().devices)
        EXPECT_EQ(current->awakeStatus().value().status, DeviceAwakeStatusEnum::PENDING);
    EXPECT_EQ(published, 0);

    // The cubit may go while checks are out; their answers still land on their own devices.
    counting.cancel();
    cubit.reset();
    env.pinger->answer(1.0);
    env.pinger->answer(2.0);
    EXPECT_TRUE(testsupport::runUntil([&] { return env.pinger->waiting() == 0; }));
}

} // namespace
