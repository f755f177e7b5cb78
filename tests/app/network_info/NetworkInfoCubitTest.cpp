/*
 * Tests NetworkInfoCubit with a scripted Wi-Fi query and a fake host stream handler joined over a
 * messenger pair. The cubit first reads the addresses and publishes them with the VPN flag off,
 * and only then listens on the network-info event channel. Each boolean event from the host then
 * triggers a fresh read, published with that boolean as the VPN flag. Failed reads publish nothing
 * and keep the earlier state, and non-boolean events are ignored. Closing or destroying the cubit
 * cancels the stream and drops reads still in flight.
 */
#include "cubit/network_info_cubit/network_info_cubit.h"
#include "platform/engine/EventChannel.h"
#include "support/EventLoop.h"

#include <QCoro/QCoroTimer>

#include <gtest/gtest.h>

#include <deque>
#include <vector>

using namespace app;
using namespace platform::engine;
using namespace std::chrono_literals;
using platform::plugins::WifiAddresses;
using platform::plugins::WifiInfoError;
using platform::plugins::WifiInfoResult;
using testsupport::runFor;
using testsupport::runUntil;

namespace {

// Answers each query from the event loop with the next scripted result.
class FakeWifiInfo final : public platform::plugins::WifiInfo
{
public:
    // Counts the query first, then waits answerAfter so the reply comes from the event loop, then
    // pops the next scripted result; an empty script yields an error.
    QCoro::Task<WifiInfoResult> query() override
    {
        ++queries;
        co_await QCoro::sleepFor(answerAfter);
        if (script.empty())
            co_return WifiInfoError{QStringLiteral("nothing scripted")};
        WifiInfoResult next = script.front();
        script.pop_front();
        co_return next;
    }

    std::deque<WifiInfoResult> script;
    int queries = 0;
    // Raised by one test so that a read is still pending when the cubit goes away.
    std::chrono::milliseconds answerAfter = 1ms;
};

// The host's end of "pelzu/networkInfo": keeps the sink so the test can report path changes.
class FakeNetworkPathHandler final : public StreamHandler
{
public:
    std::optional<MethodError> onListen(const EncodableValue &, const EventSink &events) override
    {
        ++listens;
        // The sink is kept so that hostReports can push events after listening has started.
        sink = events;
        return std::nullopt;
    }
    std::optional<MethodError> onCancel(const EncodableValue &) override
    {
        ++cancels;
        return std::nullopt;
    }

    int listens = 0;
    int cancels = 0;
    std::optional<EventSink> sink;
};

const WifiAddresses home{QStringLiteral("192.168.1.37"), QStringLiteral("192.168.1.1"),
                         QStringLiteral("255.255.255.0")};
const WifiAddresses office{QStringLiteral("10.0.4.2"), QStringLiteral("10.0.4.1"), QStringLiteral("255.255.0.0")};

NetworkInfoState stateOf(const WifiAddresses &addresses, bool vpn)
{
    // The state the cubit should publish: isConnected follows whether there is an IP address, and
    // the VPN flag is passed in.
    return {addresses.ipAddress, addresses.gatewayAddress, addresses.subnetMask, vpn, addresses.ipAddress.has_value()};
}

class NetworkInfoCubitTest : public ::testing::Test
{
protected:
    NetworkInfoCubitTest()
    {
        auto [host, app] = BinaryMessenger::createPair();
        hostEnd = std::move(host);
        appEnd = std::move(app);
        // Installed before any cubit exists, so the cubit's listen call finds this handler.
        EventChannel(hostEnd.get(), QStringLiteral("pelzu/networkInfo")).setStreamHandler(handler);
    }

    // Makes the cubit and records every state it publishes.
    void start()
    {
        cubit = std::make_unique<NetworkInfoCubit>(appEnd.get(), wifi);
        // published holds only states emitted after subscribing, not the initial empty one, which
        // the tests read through state().
        subscription = cubit->listen([this](const NetworkInfoState &state) { published.push_back(state); });
    }

    // A path change reported by the host, and the fetch it causes.
    void hostReports(const EncodableValue &event)
    {
        const int before = wifi->queries;
        // Pushes a path change, waits until it starts a read, then runs a little longer so the
        // read's result can be published.
        handler->sink->success(event);
        runUntil([&] { return wifi->queries > before; }, 1s);
        runFor(20ms);
    }

    std::unique_ptr<BinaryMessenger> hostEnd;
    std::unique_ptr<BinaryMessenger> appEnd;
    std::shared_ptr<FakeNetworkPathHandler> handler = std::make_shared<FakeNetworkPathHandler>();
    std::shared_ptr<FakeWifiInfo> wifi = std::make_shared<FakeWifiInfo>();
    std::unique_ptr<NetworkInfoCubit> cubit;
    platform::bloc::Subscription subscription;
    std::vector<NetworkInfoState> published;
};

} // namespace

TEST_F(NetworkInfoCubitTest, StartsEmptyThenReadsTheAddressesThenListens)
{
    const WifiAddresses noWifi{std::nullopt, QStringLiteral("192.168.1.1"), QStringLiteral("255.255.255.0")};
    // Runs once with an IP address and once without, to show that isConnected follows the address.
    for (const WifiAddresses &addresses : {home, noWifi}) {
        SCOPED_TRACE(addresses.ipAddress.value_or(QStringLiteral("no Wi-Fi address")).toStdString());
        published.clear();
        handler->listens = 0;
        wifi->script = {addresses};
        start();
        // Before the event loop runs, the state is still the empty default.
        EXPECT_EQ(cubit->state(), NetworkInfoState{});
        EXPECT_FALSE(cubit->state().isConnected);

        ASSERT_TRUE(runUntil([&] { return handler->listens == 1; }));
        ASSERT_EQ(published.size(), 1u) << "the first read comes before listening";
        EXPECT_EQ(published[0], stateOf(addresses, false));
        EXPECT_EQ(published[0].isConnected, addresses.ipAddress.has_value());
        // Destroying the cubit between rounds lets start build a fresh one that listens again.
        cubit.reset();
    }
}

TEST_F(NetworkInfoCubitTest, EachPathChangeRereadsTheAddressesWithItsVpnFlag)
{
    // Three results: the initial read, then one for each reported change.
    wifi->script = {home, office, home};
    start();
    ASSERT_TRUE(runUntil([&] { return handler->listens == 1; }));

    hostReports(EncodableValue(true));
    ASSERT_EQ(published.size(), 2u);
    EXPECT_EQ(published[1], stateOf(office, true)) << "fresh addresses with the VPN on";

    hostReports(EncodableValue(false));
    ASSERT_EQ(published.size(), 3u);
    EXPECT_EQ(published[2], stateOf(home, false));

    // Events that are not booleans start no read.
    for (const EncodableValue &odd : {EncodableValue(QStringLiteral("true")), EncodableValue(1), EncodableValue()}) {
        handler->sink->success(odd);
        runFor(30ms);
    }
    EXPECT_EQ(wifi->queries, 3);
    EXPECT_EQ(published.size(), 3u);
}

TEST_F(NetworkInfoCubitTest, FailedReadPublishesNothingAndKeepsTheEarlierState)
{
    wifi->script = {home, office, WifiInfoError{QStringLiteral("no route table")}};
    start();
    ASSERT_TRUE(runUntil([&] { return handler->listens == 1; }));
    hostReports(EncodableValue(true));
    // Asserted so that the failing read below has a known earlier state to keep.
    ASSERT_EQ(cubit->state(), stateOf(office, true));

    hostReports(EncodableValue(false));
    EXPECT_EQ(wifi->queries, 3);
    EXPECT_EQ(published.size(), 2u);
    EXPECT_EQ(cubit->state(), stateOf(office, true)) << "the old VPN flag stays with the old addresses";
}

TEST_F(NetworkInfoCubitTest, FailedFirstReadStillListens)
{
    wifi->script = {WifiInfoError{QStringLiteral("no route table")}, home};
    start();
    ASSERT_TRUE(runUntil([&] { return handler->listens == 1; }));
    EXPECT_TRUE(published.empty());
    hostReports(EncodableValue(false));
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(published[0], stateOf(home, false));
}

TEST_F(NetworkInfoCubitTest, CloseStopsListeningToTheHost)
{
    wifi->script = {home, office};
    start();
    ASSERT_TRUE(runUntil([&] { return handler->listens == 1; }));
    // Copied so the test can still send on it after close; once cancelled, the copy reports itself
    // inactive.
    const EventSink sink = *handler->sink;

    cubit->close();
    ASSERT_TRUE(runUntil([&] { return handler->cancels == 1; }));
    EXPECT_FALSE(sink.isActive());
    // Sending on the inactive sink starts no read: queries stays at the initial one.
    sink.success(EncodableValue(true));
    runFor(50ms);
    EXPECT_EQ(wifi->queries, 1);
    EXPECT_EQ(published.size(), 1u);
}

TEST_F(NetworkInfoCubitTest, GoingAwayStopsListeningAndDropsReadsInFlight)
{
    wifi->script = {home, office};
    start();
    ASSERT_TRUE(runUntil([&] { return handler->listens == 1; }));
    // Long enough that the cubit surely goes first, however loaded the machine.
    wifi->answerAfter = 300ms;
    handler->sink->success(EncodableValue(true));
    // Waits until the second read has begun, so destroying the cubit interrupts it.
    ASSERT_TRUE(runUntil([&] { return wifi->queries == 2; }));
    cubit.reset(); // while the second read is under way
    ASSERT_TRUE(runUntil([&] { return handler->cancels == 1; }));
    runFor(400ms); // the read ends, and nothing is published
    // The script is empty, so the second read did run to its end; its result was still never
    // published.
    EXPECT_TRUE(wifi->script.empty());
    EXPECT_EQ(published.size(), 1u);
}

TEST_F(NetworkInfoCubitTest, WithoutAHostHandlerOnlyTheFirstReadCounts)
{
    // Removes the handler the fixture installed, so the cubit's listen finds nothing on the host
    // side.
    EventChannel(hostEnd.get(), QStringLiteral("pelzu/networkInfo")).setStreamHandler(nullptr);
    wifi->script = {home};
    start();
    ASSERT_TRUE(runUntil([&] { return published.size() == 1; }));
    runFor(50ms);
    EXPECT_EQ(published, std::vector<NetworkInfoState>{stateOf(home, false)});
    EXPECT_EQ(wifi->queries, 1);
}
