/*
 * Tests the App's network services against a host played by the test. The fixture creates a
 * connected messenger pair and gives one end to AppServices. On the other end, each test installs
 * method-call handlers that record every MethodCall and reply through an Answer. The ping,
 * wake-on-LAN and watch-sync services are checked for the method names and argument maps they
 * send, including that timeouts and ports stay integers. They are also checked for how each kind
 * of host reply (value, error, not-implemented, unusable text, no handler) becomes a result or a
 * ChannelError kind. The last group checks the local-network permission request, which pings the
 * Wi-Fi gateway through the same network service.
 */
#include "platform/channels/HostChannels.h"
#include "helpers/permissions.helper.h"
#include "platform/engine/BinaryMessenger.h"
#include "platform/engine/MethodChannel.h"
#include "platform/plugins/wifi_info/WifiInfo.h"
#include "services/app-services.h"
#include "services/network.service.h"
#include "services/wake-on-lan.service.h"
#include "services/watch.service.h"
#include "types/channel-error.h"
#include "types/device.h"

#include "support/EventLoop.h"
#include "support/WaitForTask.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

using app::ChannelError;
using platform::engine::BinaryMessenger;
using platform::engine::EncodableMap;
using platform::engine::EncodableValue;
using platform::engine::MethodCall;
using platform::engine::MethodChannel;
using platform::engine::MethodResult;
using testsupport::waitForTask;

namespace {

// What the host's handler answers.
using Answer = std::function<void(const MethodResult &)>;

// Captures v by value, so one Answer can reply with the same success value to any number of calls.
Answer value(EncodableValue v)
{
    return [v](const MethodResult &result) { result.success(v); };
}
Answer unavailable()
{
    // A host-side error reply; the tables below expect the App to turn it into
    // ChannelError::Kind::Error.
    return [](const MethodResult &result) { result.error(QStringLiteral("UNAVAILABLE"), QStringLiteral("down")); };
}
Answer notImplemented()
{
    // The tables below expect this to surface as ChannelError::Kind::NotImplemented, not as a
    // generic error.
    return [](const MethodResult &result) { result.notImplemented(); };
}

// The host's text for arguments it cannot use, a success value.
const QString unrecognised = platform::channels::HostChannels::unrecognisedArgumentsText();

// App's services joined to the App end of a real messenger pair; the test
// plays the host on the other end with handlers of its own.
class HostChannels : public testing::Test
{
protected:
    // _ends is declared before services, so the pair already exists when AppServices is built from
    // its second end; swapping the two members would build the services from an empty pointer.
    HostChannels()
        : _ends(BinaryMessenger::createPair())
        , services(app::AppServices::make(_ends.second.get(), nullptr, {}))
    {
    }

    // Answers every call on `channel` with `answer`, from the event loop as a host may.
    void host(const QString &channel, Answer answer)
    {
        // The MethodChannel is a temporary, so the handler must outlive it on the messenger.
        // SyncDevicesAlwaysCompletes calls host again for the same channel and expects calls to
        // keep counting across the new handlers.
        MethodChannel(_ends.first.get(), channel)
            .setMethodCallHandler([this, answer](const MethodCall &call, const MethodResult &result) {
                // Recorded before replying, so a call is seen even when the reply is an error.
                calls.append(call);
                answer(result);
            });
    }

private:
    std::pair<std::unique_ptr<BinaryMessenger>, std::unique_ptr<BinaryMessenger>> _ends;

protected:
    // Joined to App's end; no stores.
    app::AppServices services;
    // Every call any host handler received, in arrival order, across all channels this fixture
    // hosts.
    QList<MethodCall> calls;
};

// The exact map the App sends for ping: the address as text and the timeout as an integer.
EncodableMap pingArguments(const char *address, int timeout)
{
    return EncodableMap{{EncodableValue("ipAddress"), EncodableValue(address)},
                        {EncodableValue("timeout"), EncodableValue(timeout)}};
}

TEST_F(HostChannels, PingSendsTheAddressAndAnIntegerTimeout)
{
    host(QStringLiteral("pelzu/ping"), value(3.4));
    app::NetworkService &network = *services.network;

    // Without a timeout argument the service sends 60000, as the first recorded call shows; the
    // second call passes 1000 explicitly.
    EXPECT_EQ(waitForTask(network.ping(QHostAddress(QStringLiteral("192.168.1.20")))), 3.4);
    EXPECT_EQ(waitForTask(network.ping(QHostAddress(QStringLiteral("10.0.0.1")), 1000)), 3.4);

    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].method, QStringLiteral("ping"));
    EXPECT_EQ(calls[0].arguments, EncodableValue(pingArguments("192.168.1.20", 60000)));
    // Checked on its own so that a timeout sent as a floating-point number is caught even if the
    // map comparison let it pass.
    EXPECT_TRUE(calls[0].arguments.value(u"timeout").isInt());
    EXPECT_EQ(calls[1].arguments, EncodableValue(pingArguments("10.0.0.1", 1000)));
}

// One row of the ping table: the host's reply, and either the round-trip value the task must yield
// (empty for a null reply) or the ChannelError kind it must throw.
struct PingCase
{
    const char *name;
    Answer answer;
    std::variant<std::optional<double>, ChannelError::Kind> expected;
};

class PingAnswers : public HostChannels, public testing::WithParamInterface<PingCase>
{
};

TEST_P(PingAnswers, AreTakenOrRefused)
{
    host(QStringLiteral("pelzu/ping"), GetParam().answer);
    auto task = services.network->ping(QHostAddress(QStringLiteral("192.168.1.20")));
    // A row holding an optional expects success; a row holding a Kind expects the task to throw.
    if (const auto *roundTrip = std::get_if<std::optional<double>>(&GetParam().expected)) {
        EXPECT_EQ(waitForTask(std::move(task)), *roundTrip);
        return;
    }
    try {
        waitForTask(std::move(task));
        FAIL() << "the ping did not fail";
    } catch (const ChannelError &error) {
        EXPECT_EQ(error.kind(), std::get<ChannelError::Kind>(GetParam().expected));
        // The error also names the channel it came from, so callers can tell the services apart.
        EXPECT_EQ(error.channel(), QStringLiteral("pelzu/ping"));
    }
}

// The last lambda turns each row's name into the test-name suffix. An integer 5 is accepted and
// widened to 5.0, and null yields an empty optional. The unrecognised-arguments text and a boolean
// both count as UnexpectedAnswer, not as a round trip.
INSTANTIATE_TEST_SUITE_P(Table, PingAnswers,
                         testing::Values(PingCase{"double", value(12.5), std::optional<double>(12.5)},
                                         PingCase{"integer", value(5), std::optional<double>(5.0)},
                                         PingCase{"null", value({}), std::optional<double>()},
                                         PingCase{"unavailable", unavailable(), ChannelError::Kind::Error},
                                         PingCase{"notImplemented", notImplemented(),
                                                  ChannelError::Kind::NotImplemented},
                                         PingCase{"text", value(unrecognised), ChannelError::Kind::UnexpectedAnswer},
                                         PingCase{"boolean", value(true), ChannelError::Kind::UnexpectedAnswer}),
                         [](const testing::TestParamInfo<PingCase> &param) { return std::string(param.param.name); });

TEST_F(HostChannels, PingFailsWithoutAHostOrAMessenger)
{
    try {
        // No handler is installed on the host end, so the call fails with NoHandler instead of
        // waiting forever.
        waitForTask(services.network->ping(QHostAddress(QStringLiteral("192.168.1.20"))));
        FAIL() << "no handler, yet the ping succeeded";
    } catch (const ChannelError &error) {
        EXPECT_EQ(error.kind(), ChannelError::Kind::NoHandler);
    }

    // A service with a null messenger also fails with a ChannelError; only the type is checked
    // here.
    app::NetworkService withoutMessenger(nullptr);
    EXPECT_THROW(waitForTask(withoutMessenger.ping(QHostAddress(QStringLiteral("192.168.1.20")))), ChannelError);
}

TEST_F(HostChannels, DevicesPingThroughTheHost)
{
    int round = 0;
    // The first ping replies 12.7 and each later one fails, so the two updateAwakeStatus rounds
    // below see one success and then one failure.
    host(QStringLiteral("pelzu/ping"), [&round](const MethodResult &result) {
        if (round++ == 0)
            result.success(12.7);
        else
            result.error(QStringLiteral("UNAVAILABLE"), QStringLiteral("timed out"));
    });
    app::Device device(
        QStringLiteral("Desk"), QStringLiteral("192.168.1.255"), app::MacAddress(QStringLiteral("AA:BB:CC:DD:EE:FF")),
        9, QHostAddress(QStringLiteral("192.168.1.20")), std::nullopt, std::nullopt, services.deviceNetwork);
    using app::DeviceAwakeStatusEnum;

    device.updateAwakeStatus();
    // updateAwakeStatus sets PENDING at once and the ping finishes later on the event loop, hence
    // the runUntil below.
    EXPECT_EQ(device.awakeStatus().value().status, DeviceAwakeStatusEnum::PENDING);
    ASSERT_TRUE(
        testsupport::runUntil([&] { return device.awakeStatus().value().status != DeviceAwakeStatusEnum::PENDING; }));
    // The round trip of 12.7 is stored as 12, so the fraction is dropped, not rounded.
    EXPECT_EQ(device.awakeStatus().value(), (app::DeviceAwakeStatus{DeviceAwakeStatusEnum::AWAKE, 12}));
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].arguments, EncodableValue(pingArguments("192.168.1.20", 60000)));

    device.updateAwakeStatus();
    ASSERT_TRUE(
        testsupport::runUntil([&] { return device.awakeStatus().value().status != DeviceAwakeStatusEnum::PENDING; }));
    // A host error yields NOT_AWAKE with no round-trip value rather than a thrown error.
    EXPECT_EQ(device.awakeStatus().value(), (app::DeviceAwakeStatus{DeviceAwakeStatusEnum::NOT_AWAKE, std::nullopt}));
}

struct WakeCase
{
    const char *name;
    Answer answer;
    // A row whose failure is set expects the wake to throw that ChannelError kind.
    std::optional<ChannelError::Kind> failure; // none: the wake succeeds
};

class WakeAnswers : public HostChannels, public testing::WithParamInterface<WakeCase>
{
};

TEST_P(WakeAnswers, SucceedOnlyOnTrue)
{
    host(QStringLiteral("pelzu/wakeOnLan"), GetParam().answer);
    auto task = services.wakeOnLan->wake(QHostAddress(QStringLiteral("192.168.1.44")),
                                         app::MacAddress(QStringLiteral("AA-BB-CC-DD-EE-FF")), 9);
    if (!GetParam().failure) {
        EXPECT_NO_THROW(waitForTask(std::move(task)));
    } else {
        try {
            waitForTask(std::move(task));
            // ADD_FAILURE, not FAIL, so the checks on the recorded call after the branch still
            // run.
            ADD_FAILURE() << "the wake did not fail";
        } catch (const ChannelError &error) {
            EXPECT_EQ(error.kind(), *GetParam().failure);
            EXPECT_EQ(error.channel(), QStringLiteral("pelzu/wakeOnLan"));
        }
    }
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].method, QStringLiteral("wakeOnLan"));
    // The MAC text is sent exactly as given, dashes included, with the port as an integer.
    EXPECT_EQ(calls[0].arguments,
              EncodableValue(EncodableMap{{EncodableValue("ipAddress"), EncodableValue("192.168.1.44")},
                                          {EncodableValue("macAddress"), EncodableValue("AA-BB-CC-DD-EE-FF")},
                                          {EncodableValue("port"), EncodableValue(9)}}));
    EXPECT_TRUE(calls[0].arguments.value(u"port").isInt());
}

// The host answers unusable arguments (a stored port of 70000, say) with a text
// as a success value: no packet went out, so the wake must fail.
INSTANTIATE_TEST_SUITE_P(Table, WakeAnswers,
                         testing::Values(WakeCase{"true", value(true), std::nullopt},
                                         WakeCase{"text", value(unrecognised), ChannelError::Kind::UnexpectedAnswer},
                                         WakeCase{"false", value(false), ChannelError::Kind::UnexpectedAnswer},
                                         WakeCase{"null", value({}), ChannelError::Kind::UnexpectedAnswer},
                                         WakeCase{"unavailable", unavailable(), ChannelError::Kind::Error},
                                         WakeCase{"notImplemented", notImplemented(),
                                                  ChannelError::Kind::NotImplemented}),
                         [](const testing::TestParamInfo<WakeCase> &param) { return std::string(param.param.name); });

TEST_F(HostChannels, WakeRefusesAPortNoPacketCanGoTo)
{
    host(QStringLiteral("pelzu/wakeOnLan"), value(true));
    // 70000 is above and -1 below the 0–65535 port range; both must be refused with InvalidRequest
    // before anything reaches the host.
    for (const int port : {70000, -1}) {
        try {
            waitForTask(services.wakeOnLan->wake(QHostAddress(QStringLiteral("192.168.1.44")),
                                                 app::MacAddress(QStringLiteral("AA:BB:CC:DD:EE:FF")), port));
            ADD_FAILURE() << "port " << port << " was accepted";
        } catch (const ChannelError &error) {
            EXPECT_EQ(error.kind(), ChannelError::Kind::InvalidRequest);
        }
    }
    // Never narrowed to another port and sent.
    EXPECT_TRUE(calls.isEmpty());

    // 65535, the top of the range, is still accepted and sent unchanged.
    EXPECT_NO_THROW(waitForTask(services.wakeOnLan->wake(QHostAddress(QStringLiteral("192.168.1.255")),
                                                         app::MacAddress(QStringLiteral("AA:BB:CC:DD:EE:FF")), 65535)));
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].arguments.value(u"port"), EncodableValue(65535));
}

TEST_F(HostChannels, WakeFailsWithoutAHost)
{
    try {
        waitForTask(services.wakeOnLan->wake(QHostAddress(QStringLiteral("192.168.1.44")),
                                             app::MacAddress(QStringLiteral("AA:BB:CC:DD:EE:FF")), 9));
        FAIL() << "no handler, yet the wake succeeded";
    } catch (const ChannelError &error) {
        // With no wake handler on the host, the failure kind is NoHandler.
        EXPECT_EQ(error.kind(), ChannelError::Kind::NoHandler);
    }
}

TEST_F(HostChannels, SyncDevicesAlwaysCompletes)
{
    // No handler on the host: still fine.
    EXPECT_NO_THROW(waitForTask(services.watch->syncDevices()));

    host(QStringLiteral("pelzu/watch"), value(true));
    EXPECT_NO_THROW(waitForTask(services.watch->syncDevices()));
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].method, QStringLiteral("syncDevices"));
    // syncDevices carries no arguments, so the host sees a null value.
    EXPECT_TRUE(calls[0].arguments.isNull());

    host(QStringLiteral("pelzu/watch"), unavailable());
    EXPECT_NO_THROW(waitForTask(services.watch->syncDevices()));
    host(QStringLiteral("pelzu/watch"), notImplemented());
    EXPECT_NO_THROW(waitForTask(services.watch->syncDevices()));
    // The first sync ran with no handler and was never recorded; each of the three later syncs
    // adds one call, whatever the reply.
    EXPECT_EQ(calls.size(), 3);
}

// A Wi-Fi query with fixed answers.
class FixedWifiInfo final : public platform::plugins::WifiInfo
{
public:
    // Each query yields a copy of the same stored result, so repeated requests see identical
    // addresses.
    explicit FixedWifiInfo(platform::plugins::WifiInfoResult result)
        : _result(std::move(result))
    {
    }
    QCoro::Task<platform::plugins::WifiInfoResult> query() override { co_return _result; }

private:
    platform::plugins::WifiInfoResult _result;
};

class LocalNetworkPermission : public HostChannels
{
protected:
    void useWifi(platform::plugins::WifiInfoResult result)
    {
        // Replacing the pointer lets one test run several requests with different Wi-Fi results;
        // request uses whichever was set last.
        _wifi = std::make_shared<FixedWifiInfo>(std::move(result));
    }
    QCoro::Task<void> request()
    {
        // The helper gets both the Wi-Fi query and the network service, so it can read the gateway
        // and ping it through the host.
        return app::PermissionsHelper::requestLocalNetworkPermission(_wifi, services.network);
    }

private:
    std::shared_ptr<FixedWifiInfo> _wifi;
};

TEST_F(LocalNetworkPermission, PingsTheGatewayOnceWithAOneSecondTimeout)
{
    host(QStringLiteral("pelzu/ping"), unavailable()); // the answer is ignored, a failure included
    useWifi(platform::plugins::WifiAddresses{QStringLiteral("192.168.1.23"), QStringLiteral("192.168.1.1"),
                                             QStringLiteral("255.255.255.0")});
    EXPECT_THROW(waitForTask(request()), ChannelError);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].arguments, EncodableValue(pingArguments("192.168.1.1", 1000)));
}

TEST_F(LocalNetworkPermission, SendsNothingWithoutAUsableGateway)
{
    host(QStringLiteral("pelzu/ping"), value(1.0));

    // Without a gateway the request completes quietly. A gateway given as a host name, or a failed
    // Wi-Fi query, throws PermissionRequestError instead.
    useWifi(platform::plugins::WifiAddresses{QStringLiteral("192.168.1.23"), std::nullopt, std::nullopt});
    EXPECT_NO_THROW(waitForTask(request()));

    useWifi(platform::plugins::WifiAddresses{std::nullopt, QStringLiteral("router.local"), std::nullopt});
    EXPECT_THROW(waitForTask(request()), app::PermissionRequestError);

    useWifi(platform::plugins::WifiInfoError{QStringLiteral("no route table")});
    EXPECT_THROW(waitForTask(request()), app::PermissionRequestError);

    // Delivers any posted messages first, so a ping sent late would still be recorded before the
    // check.
    testsupport::drainPostedEvents();
    EXPECT_TRUE(calls.isEmpty());
}

} // namespace
