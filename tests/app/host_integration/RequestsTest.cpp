/*
 * Drives App's services through RealHost against the host's real handlers: pings of loopback and
 * of an address nobody answers, Wake-on-LAN of devices read back from a test database with the
 * packets caught on a local UDP socket, and the watch sync with and without a host behind it. The
 * helpers keep the tests short: settled ends a wait once a device leaves PENDING, ShortWaitPinger
 * cuts the ping time-out, magicPacketFor builds the expected datagram and wake follows the
 * commands' path. Tests that need a silent address first require an isolated network and move into
 * a namespace of their own.
 */
#include "RealHost.h"

#include "services/device.service.h"
#include "services/network.service.h"
#include "services/wake-on-lan.service.h"
#include "services/watch.service.h"
#include "types/channel-error.h"

#include "support/Environment.h"
#include "support/EventLoop.h"
#include "support/OwnNetworkNamespace.h"
#include "support/TestNetwork.h"
#include "support/TestStores.h"
#include "support/UdpCapture.h"
#include "support/WaitForTask.h"

#include <gtest/gtest.h>

using app::ChannelError;
using app::DeviceAwakeStatus;
using app::DeviceAwakeStatusEnum;
using testsupport::waitForTask;
using namespace std::chrono_literals;

namespace {

// True once the device's awake status has left PENDING; only called after updateAwakeStatus has
// set a status, so value() has one to return.
bool settled(const app::Device &device)
{
    // Both AWAKE and NOT_AWAKE count as settled, so the tests can wait on this and then check
    // which one they got.
    return device.awakeStatus().value().status != DeviceAwakeStatusEnum::PENDING;
}

// NetworkService over the real host, with a time-out of the test's choosing in
// place of the device's one minute.
class ShortWaitPinger final : public app::DevicePinger
{
public:
    // The shared pointer keeps the NetworkService alive for as long as a device holds this pinger.
    ShortWaitPinger(std::shared_ptr<app::NetworkService> network, int timeoutInMs)
        : _network(std::move(network))
        , _timeoutInMs(timeoutInMs)
    {
    }
    // The time-out the device passes in is ignored; _timeoutInMs goes to the host instead, e.g.
    // 300 ms in the silent-address test, so NOT_AWAKE arrives well inside runUntil's wait.
    QCoro::Task<std::optional<double>> ping(QHostAddress address, int) override
    {
        return _network->ping(std::move(address), _timeoutInMs);
    }

private:
    std::shared_ptr<app::NetworkService> _network;
    int _timeoutInMs;
};

// Six 0xFF bytes and then the six MAC octets sixteen times: 6 + 16 × 6 = 102 bytes, the size
// checked after the first wake.
QByteArray magicPacketFor(const QByteArray &octets)
{
    QByteArray packet(6, char(0xFF));
    for (int i = 0; i < 16; ++i)
        packet += octets;
    return packet;
}

// Wakes a device as the commands do: its resolved wake address, its MAC text as stored, its port.
QCoro::Task<void> wake(std::shared_ptr<app::WakeOnLanService> service, app::DevicePtr device)
{
    // The wake address is awaited first, so a device whose address has to be resolved sends only
    // after that.
    const QHostAddress address = co_await device->ipAddress();
    co_await service->wake(address, device->macAddress(), device->port());
}

app::Device storedDevice(const QString &name, const QString &mac, int port)
{
    return app::Device(name, QStringLiteral("127.0.0.1"), app::MacAddress(mac), port,
                       QHostAddress(QStringLiteral("127.0.0.1")));
}

} // namespace

TEST(HostIntegration, APingOfLoopbackMakesTheDeviceAwakeWithItsRoundTrip)
{
    RealHost host;
    // With the services' network: it pings through their NetworkService.
    app::Device device(
        QStringLiteral("Desk"), QStringLiteral("127.0.0.1"), app::MacAddress(QStringLiteral("AA:BB:CC:DD:EE:FF")), 9,
        QHostAddress(QStringLiteral("127.0.0.1")), std::nullopt, std::nullopt, host.services.deviceNetwork);

    // updateAwakeStatus sets PENDING at once and the ping answers later on the event loop, which
    // runUntil keeps turning for up to 20 s.
    device.updateAwakeStatus();
    EXPECT_EQ(device.awakeStatus().value().status, DeviceAwakeStatusEnum::PENDING);
    ASSERT_TRUE(testsupport::runUntil([&] { return settled(device); }, 20s));
    const DeviceAwakeStatus status = device.awakeStatus().value();
    EXPECT_EQ(status.status, DeviceAwakeStatusEnum::AWAKE);
    ASSERT_TRUE(status.latency.has_value());
    EXPECT_GE(*status.latency, 0);
}

TEST(HostIntegration, APingNobodyAnswersFailsAndTheDeviceIsNotAwake)
{
    PELZU_REQUIRE_ISOLATED_NETWORK();
    QString error;
    ASSERT_TRUE(testsupport::enterOwnNetworkNamespace(&error)) << error.toStdString();
    const auto network = testsupport::TestNetwork::create(51, false, &error);
    ASSERT_TRUE(network) << error.toStdString();
    const QHostAddress silent = network->address(77);
    RealHost host;

    try {
        // A silent address with a 300 ms time-out must end in a ChannelError; FAIL is reached only
        // if the ping returned a value.
        waitForTask(host.services.network->ping(silent, 300));
        FAIL() << "a ping of a silent address succeeded";
    } catch (const ChannelError &failure) {
        EXPECT_EQ(failure.kind(), ChannelError::Kind::Error);
        EXPECT_EQ(failure.code(), QStringLiteral("UNAVAILABLE"));
        EXPECT_EQ(failure.channel(), QStringLiteral("pelzu/ping"));
    }

    // The same silent address through a device, with the short-wait pinger in place of the
    // services' network.
    app::Device device(QStringLiteral("Cellar"), silent.toString(),
                       app::MacAddress(QStringLiteral("AA:BB:CC:DD:EE:FF")), 9, silent, std::nullopt, std::nullopt,
                       app::DeviceNetwork{std::make_shared<ShortWaitPinger>(host.services.network, 300), nullptr});
    device.updateAwakeStatus();
    EXPECT_EQ(device.awakeStatus().value().status, DeviceAwakeStatusEnum::PENDING);
    ASSERT_TRUE(testsupport::runUntil([&] { return settled(device); }));
    // A failed ping leaves the device NOT_AWAKE with no latency.
    EXPECT_EQ(device.awakeStatus().value(), (DeviceAwakeStatus{DeviceAwakeStatusEnum::NOT_AWAKE, std::nullopt}));
}

// Devices read back from a real database file, woken through the host's handler.
TEST(HostIntegration, StoredDevicesWakeOnlyWhenTheHostCanSendTheirPacket)
{
    // Bound before any device is stored, since every stored port is derived from the capture's
    // port.
    testsupport::UdpCapture capture;
    ASSERT_TRUE(capture.bind(QHostAddress::LocalHost));
    const int port = capture.port();
    testsupport::TestStores stores;
    app::DeviceService &devices = *stores.devices;
    // Lower-case, dash-separated text still wakes: the datagram checked below carries the bytes AA
    // BB CC DD EE FF.
    waitForTask(devices.addDevice(storedDevice(QStringLiteral("Desk"), QStringLiteral("aa-bb-cc-dd-ee-ff"), port)));
    // Rows an old import could leave: ports no datagram can go to. The second
    // one, cut to 16 bits, would land on the capture.
    waitForTask(devices.addDevice(storedDevice(QStringLiteral("Old"), QStringLiteral("AA:BB:CC:DD:EE:01"), 70000)));
    // 65536 + port keeps the capture's port in its low 16 bits, so only a wake that refuses the
    // port keeps this one off the capture.
    waitForTask(
        devices.addDevice(storedDevice(QStringLiteral("Wrapped"), QStringLiteral("AA:BB:CC:DD:EE:02"), 65536 + port)));
    // App reads this MAC text (it trims each octet); the host takes only the exact form.
    waitForTask(devices.addDevice(storedDevice(QStringLiteral("Spaced"), QStringLiteral("AA:BB:CC:DD:EE:03 "), port)));
    RealHost host;

    const QList<app::DevicePtr> stored = waitForTask(devices.devices());
    // Indexes below follow the order the rows were added: 0 Desk, 1 Old, 2 Wrapped, 3 Spaced.
    ASSERT_EQ(stored.size(), 4);
    EXPECT_EQ(stored[1]->port(), 70000);

    EXPECT_NO_THROW(waitForTask(wake(host.services.wakeOnLan, stored[0])));
    const auto &datagrams = capture.collect();
    ASSERT_EQ(datagrams.size(), 1);
    EXPECT_EQ(datagrams[0].data, magicPacketFor(QByteArray::fromHex("AABBCCDDEEFF")));
    EXPECT_EQ(datagrams[0].data.size(), 102);

    // Per refused device: its index in stored, the error kind and the code expected; an empty code
    // goes with InvalidRequest.
    const struct
    {
        qsizetype index;
        ChannelError::Kind kind;
        const char *code;
    } failures[] = {
        {1, ChannelError::Kind::InvalidRequest, ""},
        {2, ChannelError::Kind::InvalidRequest, ""},
        {3, ChannelError::Kind::Error, "UNAVAILABLE"},
    };
    for (const auto &failure : failures) {
        SCOPED_TRACE(stored[failure.index]->name().toStdString());
        // ADD_FAILURE, unlike FAIL, lets the loop go on to the remaining devices.
        try {
            waitForTask(wake(host.services.wakeOnLan, stored[failure.index]));
            ADD_FAILURE() << "the wake was reported as a success";
        } catch (const ChannelError &error) {
            EXPECT_EQ(error.kind(), failure.kind);
            EXPECT_EQ(error.code(), QLatin1String(failure.code));
            EXPECT_EQ(error.channel(), QStringLiteral("pelzu/wakeOnLan"));
        }
    }
    // One datagram in all: the three refused wakes sent nothing to the capture, the wrapped port
    // included.
    EXPECT_EQ(capture.collect(200).size(), 1);
}

TEST(HostIntegration, SyncDevicesReachesTheHostAndNeverFailsWithoutOne)
{
    {
        // Scoped so this host and its engine are gone before the bare engine below is made.
        RealHost host;
        EXPECT_NO_THROW(waitForTask(host.services.watch->syncDevices()));
        // RealHost counts each watch push the host receives; one sync means one push.
        EXPECT_EQ(host.watchSyncs, 1);
    }

    // An engine whose host opened no channels: nobody answers "pelzu/watch".
    platform::engine::Engine bare;
    // The engine's host end has no handler here, yet syncDevices must finish without an error
    // within 5 s.
    app::WatchService unanswered(&bare.appMessenger());
    EXPECT_NO_THROW(waitForTask(unanswered.syncDevices(), 5s));
    // Nor does an App without a messenger wait for anything.
    app::WatchService detached(nullptr);
    // A null messenger must also complete at once rather than wait.
    EXPECT_NO_THROW(waitForTask(detached.syncDevices(), 5s));
}
