/*
 * Tests the widget timeline provider and the awake check against a temporary WidgetStore database.
 * Each case builds a configuration intent naming a device, asks the provider for a placeholder,
 * snapshot or timeline, and blocks on the returned task with a time limit. Whether the store's
 * database folder exists shows whether the provider opened the database at all. The ping cases use
 * private test networks, loopback or an unresolvable name. The pingAwakeState cases set their own
 * timing to show whether the fallback, the ping time-out or a reply decides.
 */
#include "widget/AwakeCheck.h"
#include "widget/PelzuWidgetProvider.h"

#include "WidgetStore.h"
#include "support/Environment.h"
#include "support/EventLoop.h"
#include "support/TestNetwork.h"
#include "support/WaitForTask.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace widget;
using namespace std::chrono_literals;
using platform::widgetkit::TimelineProviderContext;
using platform::widgetkit::TimelineReloadPolicy;
using platform::widgetkit::WidgetFamily;

namespace {

// Builds an intent whose device entity carries only an id and a name; the provider looks the rest
// up in the database, as the loopback case shows by passing a name that differs from the stored
// row.
PelzuWidgetConfigurationAppIntent configuredWith(qint64 id, const QString &name)
{
    PelzuWidgetConfigurationAppIntent intent;
    intent.device.value = DeviceEntity{id, name};
    return intent;
}

// One context for a widget placed on the desktop and one for the gallery; only the second sets the
// flag under which snapshot returns the sample, as the first test checks.
const TimelineProviderContext placed{WidgetFamily::systemSmall, false, {158, 158}};
const TimelineProviderContext gallery{WidgetFamily::systemMedium, true, {338, 158}};

class Provider : public ::testing::Test
{
protected:
    widgettest::WidgetStore store;
    PelzuWidgetProvider provider;
};

// Checks the fields of the built-in sample device; the date must lie within one second of now in
// either direction, since the sample is stamped when it is built.
void expectSample(const PelzuWidgetEntry &entry)
{
    ASSERT_TRUE(entry.device);
    EXPECT_EQ(entry.device->device.name, "Home PC");
    EXPECT_EQ(entry.device->device.id, 0);
    EXPECT_EQ(entry.device->device.macAddress.id, "59-46-5D-88-27-92");
    EXPECT_EQ(entry.device->device.port, 9);
    EXPECT_EQ(entry.device->device.pingAddress, "192.168.10.6");
    EXPECT_EQ(entry.device->device._ipAddress, "192.168.10.255");
    EXPECT_TRUE(entry.device->isAwake);
    EXPECT_LE(qAbs(entry.date.msecsTo(QDateTime::currentDateTime())), 1000);
}

TEST_F(Provider, PlaceholderAndGallerySnapshotAreTheSampleWithoutOpeningTheDatabase)
{
    expectSample(provider.placeholder(placed));
    // The gallery preview ignores the configuration and reads nothing.
    const auto entry = testsupport::waitForTask(provider.snapshot(configuredWith(1, "Desk"), gallery), 1s);
    expectSample(entry);
    // The store opens its database only through its own db() calls, which this test never makes,
    // so the folder can appear only if the provider opened it.
    EXPECT_FALSE(store.databaseFolderExists()) << "the database was opened";
}

TEST_F(Provider, NoConfiguredDeviceGivesAnEntryWithoutDeviceAndReadsNothing)
{
    // A default intent carries no device, so the timeline holds a single entry with an empty
    // device and the database is never touched.
    const auto timeline = testsupport::waitForTask(provider.timeline({}, placed), 1s);
    ASSERT_EQ(timeline.entries.size(), 1);
    EXPECT_FALSE(timeline.entries[0].device);
    EXPECT_FALSE(testsupport::waitForTask(provider.snapshot({}, placed), 1s).device);
    EXPECT_FALSE(store.databaseFolderExists());
}

TEST_F(Provider, LoopbackDeviceIsAwakeAndComesFromTheDatabaseNotTheEntity)
{
    store.addDevice(3, "Desk now", "127.0.0.255", "AA:BB:CC:DD:EE:03", 9, "127.0.0.1");
    const auto timeline = testsupport::waitForTask(provider.timeline(configuredWith(3, "Desk then"), placed), 3s);
    ASSERT_EQ(timeline.entries.size(), 1);
    const auto &entry = timeline.entries[0];
    ASSERT_TRUE(entry.device);
    EXPECT_TRUE(entry.device->isAwake);
    // The row says "Desk now" while the intent says "Desk then", so a match proves the entry was
    // read from the database.
    EXPECT_EQ(entry.device->device.name, "Desk now");
    EXPECT_EQ(entry.device->device._ipAddress, "127.0.0.255");

    const auto snapshot = testsupport::waitForTask(provider.snapshot(configuredWith(3, "Desk then"), placed), 3s);
    ASSERT_TRUE(snapshot.device);
    EXPECT_TRUE(snapshot.device->isAwake);
}

TEST_F(Provider, TimelineAsksAgainTwoMinutesAfterItsOneEntry)
{
    const QDateTime before = QDateTime::currentDateTime();
    const auto timeline = testsupport::waitForTask(provider.timeline({}, placed), 1s);
    const QDateTime after = QDateTime::currentDateTime();
    ASSERT_EQ(timeline.entries.size(), 1);
    const QDateTime date = timeline.entries[0].date;
    EXPECT_GE(date, before);
    EXPECT_LE(date, after);
    // The policy reloads after a date exactly 120000 ms, two minutes, past the entry's own date.
    EXPECT_EQ(timeline.policy.kind, TimelineReloadPolicy::Kind::after);
    EXPECT_EQ(date.msecsTo(timeline.policy.date), 120'000);
}

TEST_F(Provider, DeletedDeviceGivesTheNoDeviceEntryAfterTheNextReload)
{
    store.addDevice(7, "NAS", "127.0.0.1", "AA:BB:CC:DD:EE:07", 9, "127.0.0.1");
    EXPECT_TRUE(testsupport::waitForTask(provider.timeline(configuredWith(7, "NAS"), placed), 3s).entries[0].device);
    store.removeDevice(7);
    // The intent still names id 7 but the row is gone, so the entry comes back without a device
    // instead of with stale data.
    EXPECT_FALSE(testsupport::waitForTask(provider.timeline(configuredWith(7, "NAS"), placed), 3s).entries[0].device);
}

TEST_F(Provider, UnreadableDatabaseGivesTheNoDeviceEntry)
{
    store.addDevice(7, "NAS", "127.0.0.1", "AA:BB:CC:DD:EE:07", 9, "127.0.0.1");
    QFile file(store.databasePath());
    // Truncating and writing 4096 bytes of 'x' replaces the SQLite header, so the file no longer
    // opens as a database.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray(4096, 'x'));
    file.close();
    // The write-ahead log still holds the pages; it goes too.
    QFile::remove(store.databasePath() + QStringLiteral("-wal"));
    // The shared-memory index belongs to the same log and is removed for the same reason.
    QFile::remove(store.databasePath() + QStringLiteral("-shm"));
    EXPECT_FALSE(testsupport::waitForTask(provider.timeline(configuredWith(7, "NAS"), placed), 3s).entries[0].device);
}

TEST_F(Provider, SilentDeviceIsAsleepAfterTheFallback)
{
    PELZU_REQUIRE_ISOLATED_NETWORK();
    QString error;
    const auto network = testsupport::TestNetwork::create(172, false, &error);
    ASSERT_TRUE(network) << error.toStdString();
    store.addDevice(5, "Sleeper", network->address(50).toString(), "AA:BB:CC:DD:EE:05", 9,
                    network->address(50).toString());
    QElapsedTimer clock;
    clock.start();
    const auto timeline = testsupport::waitForTask(provider.timeline(configuredWith(5, "Sleeper"), placed), 5s);
    const qint64 elapsed = clock.elapsed();
    ASSERT_TRUE(timeline.entries[0].device);
    EXPECT_FALSE(timeline.entries[0].device->isAwake);
    // The address never answers, so with the default timing the fallback must decide somewhere
    // between 1.5 s and 4 s, well inside the 5 s task limit.
    EXPECT_GE(elapsed, 1500);
    EXPECT_LT(elapsed, 4000) << "the fallback decides, not a later time-out";
}

TEST_F(Provider, DeviceWhosePingFailsAtOnceIsAsleepAtOnce)
{
    // The resolver may ask its name server: only where no real network exists.
    PELZU_REQUIRE_OR_SKIP(testsupport::inPrivateNetworkNamespace(), "needs a private network namespace");
    // The .invalid top-level domain never resolves, so the ping fails at once and the check must
    // answer asleep in under a second, without waiting for the fallback.
    store.addDevice(6, "Nowhere", "127.0.0.1", "AA:BB:CC:DD:EE:06", 9, "nothing.pelzu.invalid");
    QElapsedTimer clock;
    clock.start();
    const auto timeline = testsupport::waitForTask(provider.timeline(configuredWith(6, "Nowhere"), placed), 5s);
    ASSERT_TRUE(timeline.entries[0].device);
    EXPECT_FALSE(timeline.entries[0].device->isAwake);
    EXPECT_LT(clock.elapsed(), 1000);
}

TEST(AwakeCheck, AReplyAfterTheFallbackChangesNothingAndTouchesNothingGone)
{
    PELZU_REQUIRE_ISOLATED_NETWORK();
    QString error;
    const auto network = testsupport::TestNetwork::create(173, false, &error);
    ASSERT_TRUE(network) << error.toStdString();
    host::Device device;
    device.id = 1;
    device.pingAddress = network->address(60).toString();
    // The fallback decides at 300 ms; the host answers the request resent at 600 ms.
    AwakeCheckTiming timing;
    timing.fallback = 300ms;
    // A ping time-out of 2.0, against 0.3 in the next test, keeps the ping itself from ending
    // before the 300 ms fallback.
    timing.pingTimeout = 2.0;
    timing.pingOptions.intervalTimeout = 600ms;
    QElapsedTimer clock;
    clock.start();
    const WidgetDevice result = testsupport::waitForTask(pingAwakeState(device, timing), 3s);
    EXPECT_FALSE(result.isAwake);
    EXPECT_LT(clock.elapsed(), 1500) << "decided by the fallback, before any reply could come";
    // The host starts answering only now, after the result is in, so any reply can reach only a
    // check that has already finished.
    ASSERT_TRUE(network->addHost(60, &error)) << error.toStdString();
    // The late reply arrives after the waiting coroutine has finished and gone.
    testsupport::runFor(1200ms);
    // The result still holds the device exactly as passed in, unchanged by the late reply.
    EXPECT_EQ(result.device, device);
}

TEST(AwakeCheck, PingTimeOutBeforeTheFallbackDecidesAsleep)
{
    PELZU_REQUIRE_ISOLATED_NETWORK();
    QString error;
    const auto network = testsupport::TestNetwork::create(174, false, &error);
    ASSERT_TRUE(network) << error.toStdString();
    host::Device device;
    device.pingAddress = network->address(61).toString();
    AwakeCheckTiming timing;
    timing.fallback = 5s;
    // A 0.3 ping time-out against a 5 s fallback lets the ping decide; the 4000 ms bound shows the
    // fallback was not waited for.
    timing.pingTimeout = 0.3;
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(testsupport::waitForTask(pingAwakeState(device, timing), 6s).isAwake);
    EXPECT_LT(clock.elapsed(), 4000) << "the ping's time-out decides, not the fallback";
}

} // namespace
