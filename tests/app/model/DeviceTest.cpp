/*
 * Tests a Device's awake-status stream and its row form. updateAwakeStatus pings the device's ping
 * address through the DevicePinger in its DeviceNetwork and publishes PENDING, then AWAKE with a
 * whole-millisecond latency or NOT_AWAKE. A FakeDevicePinger records each call and answers when
 * the test tells it to, and Recorder keeps everything one listener receives. The tests cover
 * replay to new listeners, one check at a time, failed and empty answers, a missing pinger, a
 * device destroyed mid-ping, stores that hand their network to the devices they load, a pinger
 * that throws, and the seven-column row.
 */
#include "types/device.h"

#include "support/EventLoop.h"
#include "support/FakeDevicePinger.h"
#include "support/TestStores.h"
#include "support/WaitForTask.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

using app::Device;
using app::DeviceAwakeStatus;
using app::DeviceAwakeStatusEnum;
using app::MacAddress;
using testsupport::FakeDevicePinger;
using testsupport::runUntil;

namespace {

// Statuses without a latency; only AWAKE carries one.
const DeviceAwakeStatus pending{DeviceAwakeStatusEnum::PENDING, std::nullopt};
const DeviceAwakeStatus notAwake{DeviceAwakeStatusEnum::NOT_AWAKE, std::nullopt};

DeviceAwakeStatus awake(int latency)
{
    return {DeviceAwakeStatusEnum::AWAKE, latency};
}

class DeviceAwake : public testing::Test
{
protected:
    // Runs at teardown so any ping a test left unanswered is failed before the fixture and its
    // pinger go away.
    void TearDown() override { pinger->failAllNow(); }

    std::unique_ptr<Device> makeDevice()
    {
        return std::make_unique<Device>(
            QStringLiteral("Desk"), QStringLiteral("192.168.1.255"), MacAddress(QStringLiteral("AA:BB:CC:DD:EE:FF")), 9,
            QHostAddress(QStringLiteral("192.168.1.20")), 4, std::nullopt, app::DeviceNetwork{pinger, nullptr});
    }

    // Everything the stream delivers to one listener, from the moment it subscribes.
    struct Recorder
    {
        std::vector<DeviceAwakeStatus> seen;
        // Keeps the listener subscribed while the Recorder lives; the lambda captures this, so a
        // Recorder must not move while it is subscribed.
        platform::bloc::Subscription subscription;
        explicit Recorder(Device &device)
        {
            subscription = device.awakeStatus().listen([this](const DeviceAwakeStatus &s) { seen.push_back(s); });
        }
    };

    std::shared_ptr<FakeDevicePinger> pinger = std::make_shared<FakeDevicePinger>();
};

TEST_F(DeviceAwake, StreamHoldsTheLatestStatusForEveryNewListener)
{
    auto device = makeDevice();
    Recorder before(*device);
    // A new listener at once receives the current status, NOT_AWAKE before any check.
    EXPECT_EQ(before.seen, std::vector<DeviceAwakeStatus>{notAwake});

    device->updateAwakeStatus();
    ASSERT_EQ(pinger->calls().size(), 1);
    EXPECT_EQ(pinger->calls()[0].address, QHostAddress(QStringLiteral("192.168.1.20")));
    // The device asks the pinger for a timeout of 60000 ms.
    EXPECT_EQ(pinger->calls()[0].timeoutInMs, 60000);

    Recorder during(*device);
    EXPECT_EQ(during.seen, std::vector<DeviceAwakeStatus>{pending});

    pinger->answer(12.7); // truncated toward zero
    // The result is delivered through the event loop, so the test waits for it.
    ASSERT_TRUE(runUntil([&] { return before.seen.size() == 3; }));
    // before saw all three statuses, during only those from PENDING on, and after below only the
    // latest.
    EXPECT_EQ(before.seen, (std::vector<DeviceAwakeStatus>{notAwake, pending, awake(12)}));
    EXPECT_EQ(during.seen, (std::vector<DeviceAwakeStatus>{pending, awake(12)}));

    Recorder after(*device);
    EXPECT_EQ(after.seen, std::vector<DeviceAwakeStatus>{awake(12)});
    EXPECT_EQ(device->awakeStatus().value(), awake(12));
}

TEST_F(DeviceAwake, OneCheckAtATime)
{
    auto device = makeDevice();
    Recorder recorder(*device);

    device->updateAwakeStatus();
    device->updateAwakeStatus(); // pending: skipped, and no second PENDING
    EXPECT_EQ(pinger->calls().size(), 1);
    EXPECT_EQ(recorder.seen, (std::vector<DeviceAwakeStatus>{notAwake, pending}));

    pinger->answer(3.4);
    ASSERT_TRUE(runUntil([&] { return recorder.seen.size() == 3; }));
    EXPECT_EQ(recorder.seen.back(), awake(3));

    device->updateAwakeStatus(); // the answer cleared the pending check
    EXPECT_EQ(pinger->calls().size(), 2);
    EXPECT_EQ(recorder.seen.back(), pending);
}

TEST_F(DeviceAwake, FailedOrEmptyAnswersMeanNotAwake)
{
    auto device = makeDevice();
    Recorder recorder(*device);

    device->updateAwakeStatus();
    // 0.4 truncates to 0 and still counts as AWAKE: any number means the device answered.
    pinger->answer(0.4);
    ASSERT_TRUE(runUntil([&] { return recorder.seen.size() == 3; }));
    EXPECT_EQ(recorder.seen.back(), awake(0));

    device->updateAwakeStatus();
    pinger->fail();
    // Each check adds two entries, PENDING and then its result, so the count goes 3, 5, 7.
    ASSERT_TRUE(runUntil([&] { return recorder.seen.size() == 5; }));
    EXPECT_EQ(recorder.seen.back(), notAwake);

    device->updateAwakeStatus();
    pinger->answer(std::nullopt); // an answer without a number
    ASSERT_TRUE(runUntil([&] { return recorder.seen.size() == 7; }));
    EXPECT_EQ(recorder.seen.back(), notAwake);

    // Each check ended, so each later call pinged again.
    EXPECT_EQ(pinger->calls().size(), 3);
}

TEST_F(DeviceAwake, WithoutAPingerEveryCheckEndsNotAwake)
{
    // An empty DeviceNetwork has no pinger.
    Device device(QStringLiteral("Desk"), QStringLiteral("10.0.0.5"), MacAddress(QStringLiteral("AA:BB:CC:DD:EE:FF")),
                  9, QHostAddress(QStringLiteral("10.0.0.5")), std::nullopt, std::nullopt, app::DeviceNetwork{});
    Recorder recorder(device);
    device.updateAwakeStatus();
    // Even without a pinger the result arrives later, after PENDING.
    ASSERT_TRUE(runUntil([&] { return recorder.seen.size() == 3; }));
    EXPECT_EQ(recorder.seen, (std::vector<DeviceAwakeStatus>{notAwake, pending, notAwake}));
}

TEST_F(DeviceAwake, ACheckOutlivesItsDevice)
{
    auto device = makeDevice();
    Recorder recorder(*device);
    device->updateAwakeStatus();
    device.reset(); // the list was reloaded while the ping was in flight

    pinger->answer(8.0);
    ASSERT_TRUE(runUntil([&] { return recorder.seen.size() == 3; }));
    // The listener still gets the result after the device that started the check is gone.
    EXPECT_EQ(recorder.seen.back(), awake(8));
}

TEST_F(DeviceAwake, OnlyTheNetworkADeviceIsMadeWithPingsIt)
{
    // Made without a network: nothing is pinged and every check ends NOT_AWAKE.
    Device bare(QStringLiteral("Desk"), QStringLiteral("10.0.0.5"), MacAddress(QStringLiteral("AA:BB:CC:DD:EE:FF")), 9,
                QHostAddress(QStringLiteral("10.0.0.6")));
    Recorder recorder(bare);
    bare.updateAwakeStatus();
    ASSERT_TRUE(runUntil([&] { return recorder.seen.size() == 3; }));
    EXPECT_EQ(recorder.seen, (std::vector<DeviceAwakeStatus>{notAwake, pending, notAwake}));
    // The fixture's pinger was never used by the bare device.
    EXPECT_TRUE(pinger->calls().isEmpty());

    // Read by a store given this fixture's network: pinged through it.
    testsupport::TestStores stores(nullptr, app::DeviceNetwork{pinger, nullptr});
    stores.db().execute(
        QStringLiteral("INSERT INTO devices VALUES (1, 'Desk', '10.0.0.5', 'AA:BB:CC:DD:EE:FF', 9, '10.0.0.6', NULL)"));
    const QList<app::DevicePtr> stored = testsupport::waitForTask(stores.devices->devices());
    ASSERT_EQ(stored.size(), 1);
    stored[0]->updateAwakeStatus();
    ASSERT_EQ(pinger->calls().size(), 1);
    // The check pings the stored ping address, not the wake address.
    EXPECT_EQ(pinger->calls()[0].address, QHostAddress(QStringLiteral("10.0.0.6")));
    pinger->answer(1.0);
    ASSERT_TRUE(runUntil([&] { return stored[0]->awakeStatus().value() == awake(1); }));
}

// A pinger with a fault of its own, not a failed ping.
class FaultyPinger final : public app::DevicePinger
{
public:
    QCoro::Task<std::optional<double>> ping(QHostAddress, int) override
    {
        // Throws inside the coroutine instead of returning an answer, standing for a fault in the
        // pinger rather than a failed ping.
        throw std::logic_error("pinger fault");
        // Never reached; its presence makes this function a coroutine.
        co_return std::nullopt;
    }
};

std::unique_ptr<Device> deviceWithFaultyPinger()
{
    return std::make_unique<Device>(QStringLiteral("Desk"), QStringLiteral("10.0.0.5"),
                                    MacAddress(QStringLiteral("AA:BB:CC:DD:EE:FF")), 9,
                                    QHostAddress(QStringLiteral("10.0.0.5")), std::nullopt, std::nullopt,
                                    app::DeviceNetwork{std::make_shared<FaultyPinger>(), nullptr});
}

// A fault in the check still ends it: listeners leave PENDING and the next check may start.
#ifdef QT_NO_DEBUG
TEST(DeviceAwakeFault, AFaultEndsTheCheckAndIsLogged)
{
    auto device = deviceWithFaultyPinger();
    std::vector<DeviceAwakeStatus> seen;
    auto subscription = device->awakeStatus().listen([&](const DeviceAwakeStatus &s) { seen.push_back(s); });
    device->updateAwakeStatus();
    ASSERT_TRUE(runUntil([&] { return seen.size() == 3; }));
    device->updateAwakeStatus();
    ASSERT_TRUE(runUntil([&] { return seen.size() == 5; }));
    // Two full checks each end NOT_AWAKE; the second one starting at all shows the fault cleared
    // the pending state.
    EXPECT_EQ(seen, (std::vector<DeviceAwakeStatus>{notAwake, pending, notAwake, pending, notAwake}));
}
#else
// A debug build stops on the fault, but only after the check has ended.
TEST(DeviceAwakeFaultDeathTest, AFaultEndsTheCheckBeforeADebugBuildStops)
{
    // The threadsafe style re-runs the test binary for the child rather than forking the current
    // process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            auto device = deviceWithFaultyPinger();
            auto subscription = device->awakeStatus().listen([](const DeviceAwakeStatus &s) {
                // Statuses are printed as integers; the expected pattern requires a 1, then a 0,
                // then the fault's text and the detached-task report, in that order.
                std::fprintf(stderr, "status %d\n", int(s.status));
                std::fflush(stderr);
            });
            device->updateAwakeStatus();
            testsupport::runFor(std::chrono::seconds(2));
        },
        "status 1(.|\n)*status 0(.|\n)*pinger fault(.|\n)*unexpected exception in a detached task");
}
#endif

TEST(DeviceRow, ToMapGivesTheSevenColumnsInOrder)
{
    // Built with id 7 and group 3; the name's quotes and the MAC text are kept exactly as given.
    const Device stored(QStringLiteral("Desk \"A\""), QStringLiteral("mypc.local"),
                        MacAddress(QStringLiteral("aa-bb-cc-dd-ee-ff")), 9,
                        QHostAddress(QStringLiteral("192.168.1.20")), 7, 3);
    using app::sqlite::Value;
    // A list of pairs rather than a map, so the column order is checked too.
    const QList<std::pair<QString, Value>> expected{
        {QStringLiteral("id"), Value(qint64(7))},
        {QStringLiteral("name"), Value(QStringLiteral("Desk \"A\""))},
        {QStringLiteral("ipAddress"), Value(QStringLiteral("mypc.local"))},
        {QStringLiteral("macAddress"), Value(QStringLiteral("aa-bb-cc-dd-ee-ff"))},
        {QStringLiteral("port"), Value(qint64(9))},
        {QStringLiteral("pingAddress"), Value(QStringLiteral("192.168.1.20"))},
        {QStringLiteral("groupId"), Value(qint64(3))},
    };
    EXPECT_EQ(stored.toMap(), expected);

    // Made without an id or a group, so those columns are null.
    const Device fresh(QStringLiteral("New"), QStringLiteral("fe80::1"), MacAddress(QStringLiteral("x")), 7,
                       QHostAddress(QStringLiteral("fe80::1")));
    const auto row = fresh.toMap();
    ASSERT_EQ(row.size(), 7);
    // Index 0 is id, 5 is pingAddress and 6 is groupId.
    EXPECT_EQ(row[0].second, Value());
    EXPECT_EQ(row[5].second, Value(QStringLiteral("fe80::1")));
    EXPECT_EQ(row[6].second, Value());
}

} // namespace
