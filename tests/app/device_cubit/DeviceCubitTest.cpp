#include "DeviceCubitTestSupport.h"

#include <QCoro/QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <QSet>
#include <QTimer>

#include <algorithm>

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

// The database thread of `stores`, handed out once `gate` has finished.
QCoro::Task<std::shared_ptr<app::DatabaseThread>> afterGate(QFuture<void> gate, app::DatabaseProvider stores)
{
    co_await gate;
    co_return co_await stores();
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

    // The list is read back from the database thread after the sync was sent, so the host has
    // the sync before the new state is published, and the marker after both.
    EXPECT_EQ(env.events->log.join(QLatin1Char(' ')).toStdString(), "reload sync state:Renamed marker");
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
    testsupport::drainPostedEvents();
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

// Two reloads whose reads of the store end in either order: the list read by
// the later reload is the one that stays.
TEST_F(DeviceCubitTest, AReloadThatEndsAfterALaterOneIsDropped)
{
    struct Case
    {
        const char *name;
        bool olderEndsFirst;
        std::vector<std::vector<qint64>> published;
    };
    const std::vector<Case> cases = {
        {"in order", true, {{1}, {1, 2}}},
        {"out of order", false, {{1, 2}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DeviceCubitEnvironment caseEnv;
        caseEnv.seed(1);
        // The newer file: what a later read would find after a device was added.
        testsupport::TestStores later;
        later.db().execute(QStringLiteral("INSERT INTO devices VALUES (1, 'PC 1', '10.0.0.1', 'AA:BB:CC:DD:EE:FF', 9, "
                                          "'10.0.0.1', NULL), (2, 'PC 2', '10.0.0.2', 'AA:BB:CC:DD:EE:FF', 9, "
                                          "'10.0.0.2', NULL)"));
        // The first read gets the old file, the second the newer one, each once the test opens its gate.
        QPromise<void> olderGate;
        QPromise<void> newerGate;
        olderGate.start();
        newerGate.start();
        int reads = 0;
        auto gated = std::make_shared<app::DeviceService>(
            [&, older = caseEnv.stores.provider(), newer = later.provider()] {
                return ++reads == 1 ? afterGate(olderGate.future(), older) : afterGate(newerGate.future(), newer);
            },
            nullptr, caseEnv.network());
        DeviceCubit cubit(caseEnv.initialState(), caseEnv.services(gated));
        std::vector<std::vector<qint64>> published;
        auto recording = cubit.listen([&](const DeviceState &state) { published.push_back(idsOf(state)); });

        QCoro::Task<> olderLoad = cubit.loadDevices();
        QCoro::Task<> newerLoad = cubit.loadDevices();
        ASSERT_EQ(reads, 2);
        QPromise<void> &first = c.olderEndsFirst ? olderGate : newerGate;
        QPromise<void> &second = c.olderEndsFirst ? newerGate : olderGate;
        first.finish();
        ASSERT_TRUE(testsupport::runUntil([&] { return published.size() == 1; }));
        second.finish();
        waitForTask(std::move(olderLoad));
        waitForTask(std::move(newerLoad));

        EXPECT_EQ(published, c.published);
        EXPECT_EQ(idsOf(cubit.state()), (std::vector<qint64>{1, 2}));
    }
}

// A round over a long list starts its pings a slice per turn of the event loop:
// every device shows PENDING at once, input queued meanwhile is handled before
// the last slice goes out, and in the end every device has been pinged once.
TEST_F(DeviceCubitTest, ALongRoundStartsItsPingsASliceAtATime)
{
    const int count = 3 * app::Device::checksStartedPerTurn + 5;
    env.seed(count);
    DeviceCubit cubit(env.initialState(), env.services());
    EXPECT_EQ(env.pinger->calls().size(), app::Device::checksStartedPerTurn);
    EXPECT_EQ(app::Device::awakeChecksWaitingToStart(), count - app::Device::checksStartedPerTurn);
    for (const DevicePtr &device : cubit.state().devices)
        EXPECT_EQ(device->awakeStatus().value().status, DeviceAwakeStatusEnum::PENDING);

    // Stands for a click that arrives while the round is under way.
    qsizetype pingedWhenHandled = -1;
    QTimer::singleShot(0, &cubit, [&] { pingedWhenHandled = env.pinger->calls().size(); });
    // A second round asked for meanwhile adds nothing: every device is pending.
    cubit.setAwakeStatusTimer();
    ASSERT_TRUE(testsupport::runUntil([&] { return app::Device::awakeChecksWaitingToStart() == 0; }));
    EXPECT_GT(pingedWhenHandled, 0);
    EXPECT_LT(pingedWhenHandled, count);

    ASSERT_EQ(env.pinger->calls().size(), count);
    QSet<QString> pinged;
    for (const auto &call : env.pinger->calls())
        pinged.insert(call.address.toString());
    EXPECT_EQ(pinged.size(), count);

    while (env.pinger->waiting() > 0)
        env.pinger->answer(4.0);
    ASSERT_TRUE(testsupport::runUntil([&] {
        return std::all_of(cubit.state().devices.begin(), cubit.state().devices.end(), [](const DevicePtr &device) {
            return device->awakeStatus().value().status == DeviceAwakeStatusEnum::AWAKE;
        });
    }));
}

} // namespace
