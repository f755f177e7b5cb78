/*
 * Runs ScanNetworkDevicesCubit against fake scan agents on a test subnet and a fake Wi-Fi source,
 * recording every published state as its kind and device names. The fixture builds one cubit per
 * test with quick scan limits and subscribes a listener that appends to `published`. TearDown
 * destroys the cubit and then runs the event loop briefly so cancelled work can finish before the
 * network fixture goes away. The tests check the order of published states and analytics events,
 * that a Wi-Fi reading with no scannable subnet completes empty without contacting anyone, and
 * that cancelling, closing or destroying stops both connections and publishing.
 */
#include "cubit/scan_network_devices_cubit/scan_network_devices_cubit.h"
#include "services/network.service.h"

#include "support/EventLoop.h"
#include "support/RecordingAnalytics.h"
#include "support/ScanTestNetwork.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using app::ScanNetworkDevicesCubit;
using app::ScanNetworkDevicesState;
using platform::bloc::StatePtr;
using platform::plugins::WifiAddresses;
using platform::plugins::WifiInfoError;
using platform::plugins::WifiInfoResult;
using testsupport::FakeScanAgent;
using testsupport::FakeWifiInfo;

namespace {

constexpr int thirdOctet = 74;

// A snapshot taken at publish time, so later states cannot alter entries already recorded.
struct Published
{
    std::string kind;
    std::vector<std::string> names;
};

// Gives readable kind names to compare against; "?" covers any value outside the three handled
// cases.
std::string kindOf(const StatePtr<ScanNetworkDevicesState> &state)
{
    using Kind = ScanNetworkDevicesState::Kind;
    switch (state->kind()) {
    case Kind::Onboarding:
        return "Onboarding";
    case Kind::InProgress:
        return "InProgress";
    case Kind::Completed:
        return "Completed";
    }
    return "?";
}

} // namespace

class ScanNetworkDevices : public testsupport::ScanNetworkTest
{
protected:
    ScanNetworkDevices()
        : ScanNetworkTest(thirdOctet)
    {
    }

    void TearDown() override { destroyCubit(); }

    // Resetting an already empty pointer does nothing, so this is safe to reach both from the
    // Destroy case and again from TearDown.
    void destroyCubit()
    {
        _cubit.reset();
        // Let cancelled streams and their queries wind down.
        testsupport::runFor(50ms);
    }

    // Assigning `_cubit` destroys any cubit from an earlier loop case first. The listener is
    // attached after construction, and the tests expect the initial Onboarding state not to be
    // recorded: the first entry after scanForDevices is InProgress.
    ScanNetworkDevicesCubit &makeCubit(std::shared_ptr<FakeWifiInfo> wifi,
                                       const app::NetworkScanLimits &limits = testsupport::quickScanLimits())
    {
        // Scans need no messenger.
        _cubit = std::make_unique<ScanNetworkDevicesCubit>(
            ScanNetworkDevicesCubit::Services{std::make_shared<app::NetworkService>(nullptr), std::move(wifi),
                                              analytics},
            platform::bloc::makeState<app::ScanNetworkDevicesOnboarding>(), limits);
        _cubit->listen(_cubit.get(), [this](const StatePtr<ScanNetworkDevicesState> &state) {
            Published entry{kindOf(state), {}};
            for (const auto &device : state->devices)
                entry.names.push_back(device->name().toStdString());
            published.push_back(entry);
        });
        return *_cubit;
    }

    // True only when the latest recorded state is Completed, so it serves as the stop condition
    // for runUntil.
    bool completed() const { return !published.empty() && published.back().kind == "Completed"; }

    // Shared with each cubit it builds, so its events can be inspected after the scan.
    std::shared_ptr<testsupport::RecordingAnalytics> analytics = std::make_shared<testsupport::RecordingAnalytics>();
    std::vector<Published> published;

private:
    std::unique_ptr<ScanNetworkDevicesCubit> _cubit;
};

TEST_F(ScanNetworkDevices, PublishesEachAgentAsANewDeviceThenCompletes)
{
    // Hosts 20 and 30 answer as devices; host 40 sends text that is not an answer and must not
    // appear in the list.
    FakeScanAgent &office =
        agent(20, FakeScanAgent::answer(QStringLiteral("Office PC"), QStringLiteral("AA:BB:CC:DD:EE:FF"), address(20)));
    agent(30, FakeScanAgent::answer(QStringLiteral("Den"), QStringLiteral("aa-bb-cc-dd-ee-30"), address(30)));
    agent(40, "hello"); // not an answer
    auto wifi = std::make_shared<FakeWifiInfo>(phoneOnNetwork());
    ScanNetworkDevicesCubit &cubit = makeCubit(wifi);
    EXPECT_TRUE(cubit.state().is<app::ScanNetworkDevicesOnboarding>());

    cubit.scanForDevices();
    // The InProgress state is published synchronously by the call itself, before any device is
    // known.
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(published[0].kind, "InProgress");
    EXPECT_TRUE(published[0].names.empty());
    // A second start while scanning does nothing.
    cubit.scanForDevices();
    EXPECT_EQ(published.size(), 1u);
    // The ignored second start must not query Wi-Fi a second time.
    EXPECT_EQ(wifi->queries, 1);

    ASSERT_TRUE(testsupport::runUntil([&] { return completed(); }, 15s));
    // Expected sequence: empty InProgress, one device, two devices, then Completed holding the
    // same two names.
    ASSERT_EQ(published.size(), 4u);
    EXPECT_EQ(published[1].kind, "InProgress");
    EXPECT_EQ(published[2].kind, "InProgress");
    ASSERT_EQ(published[2].names.size(), 2u);
    EXPECT_EQ(published[1].names[0], published[2].names[0]) << "the list only grows";
    EXPECT_EQ(published[3].names, published[2].names);

    const auto &devices = cubit.state()->devices;
    // Discovery order between the two agents is not fixed, so the Office device is picked by name.
    const app::DevicePtr &found = devices[0]->name().startsWith(QStringLiteral("Office")) ? devices[0] : devices[1];
    EXPECT_EQ(found->name(), QStringLiteral("Office PC (10.213.74.20)"));
    // The IP text is the /24 broadcast of the agent's address, while pingAddress keeps the agent's
    // own address.
    EXPECT_EQ(found->ipAddressText(), QStringLiteral("10.213.74.255"));
    EXPECT_EQ(found->pingAddress(), QHostAddress(address(20)));
    EXPECT_EQ(found->macAddress().id, QStringLiteral("AA:BB:CC:DD:EE:FF"));
    EXPECT_EQ(found->port(), 9);
    // A scanned device has no id or group yet.
    EXPECT_FALSE(found->id());
    EXPECT_FALSE(found->groupId());
    EXPECT_EQ(office.connections(), 1);

    // One start event with no parameters, then one event per found device whose current_count runs
    // 1 and then 2.
    ASSERT_EQ(analytics->events.size(), 3);
    EXPECT_EQ(analytics->events[0].name, QStringLiteral("scanning_devices"));
    EXPECT_TRUE(analytics->events[0].parameters.isEmpty());
    for (int count = 1; count <= 2; ++count) {
        EXPECT_EQ(analytics->events[count].name, QStringLiteral("scanning_devices_found_device"));
        EXPECT_EQ(analytics->events[count].parameters, (QJsonObject{{QStringLiteral("current_count"), count}}));
    }

    // After completion a new scan starts over with an empty list.
    published.clear();
    cubit.scanForDevices();
    ASSERT_FALSE(published.empty());
    EXPECT_EQ(published[0].kind, "InProgress");
    EXPECT_TRUE(published[0].names.empty());
    ASSERT_TRUE(testsupport::runUntil([&] { return completed(); }, 15s));
    EXPECT_EQ(published.back().names.size(), 2u);
    // Each scan connects to the agent exactly once, so two scans give two connections.
    EXPECT_EQ(office.connections(), 2);
}

TEST_F(ScanNetworkDevices, WithoutASubnetToScanItCompletesEmptyAndAsksNoOne)
{
    FakeScanAgent &pc = agent(20, FakeScanAgent::answer(QStringLiteral("PC"), QStringLiteral("m"), address(20)));
    const struct
    {
        const char *why;
        WifiInfoResult wifi;
    } cases[] = {
        {"no Wi-Fi", WifiAddresses{}},
        {"no private address, no gateway",
         WifiAddresses{QStringLiteral("172.15.0.2"), std::nullopt, QStringLiteral("255.255.255.0")}},
        {"no mask", WifiAddresses{address(1), address(1), std::nullopt}},
        {"a /31", WifiAddresses{address(1), address(1), QStringLiteral("255.255.255.254")}},
        {"a /32", WifiAddresses{address(1), address(1), QStringLiteral("255.255.255.255")}},
        {"the query fails", WifiInfoError{QStringLiteral("no interface")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        published.clear();
        // Each case replaces the previous case's cubit, and with it its listener.
        ScanNetworkDevicesCubit &cubit = makeCubit(std::make_shared<FakeWifiInfo>(c.wifi));
        cubit.scanForDevices();
        ASSERT_TRUE(testsupport::runUntil([&] { return completed(); }, 5s));
        // Exactly two states are recorded, so no intermediate device state appears.
        ASSERT_EQ(published.size(), 2u);
        EXPECT_EQ(published[0].kind, "InProgress");
        EXPECT_TRUE(published[1].names.empty());
    }
    // Checked once after every case: no case ever connected to the agent.
    EXPECT_EQ(pc.connections(), 0);
}

TEST_F(ScanNetworkDevices, StoppedWhileStartingItNeverAsksAndNeverPublishesAgain)
{
    enum class Stop { Cancel, Close, Destroy };
    FakeScanAgent &pc = agent(2, FakeScanAgent::answer(QStringLiteral("PC"), QStringLiteral("m"), address(2)));
    for (const Stop stop : {Stop::Cancel, Stop::Close, Stop::Destroy}) {
        SCOPED_TRACE(int(stop));
        published.clear();
        // The Wi-Fi answer is delayed by 200 ms, so it arrives only after the stop below.
        auto wifi = std::make_shared<FakeWifiInfo>(phoneOnNetwork(), 200ms);
        ScanNetworkDevicesCubit &cubit = makeCubit(wifi);
        cubit.scanForDevices();
        ASSERT_EQ(published.size(), 1u);
        switch (stop) {
        case Stop::Cancel:
            cubit.cancelScanDevices();
            break;
        case Stop::Close:
            cubit.close();
            break;
        case Stop::Destroy:
            destroyCubit();
            break;
        }
        // Well past the query's answer and the time a first probe would take.
        ASSERT_TRUE(testsupport::runUntil([&] { return wifi->answered == 1; }, 5s));
        testsupport::runFor(700ms);
        EXPECT_EQ(pc.connections(), 0);
        EXPECT_EQ(published.size(), 1u);
        // After Destroy the `cubit` reference no longer refers to a live object, so its state is
        // read only in the other two cases.
        if (stop != Stop::Destroy) {
            // Stopping leaves the last published state in place; no Completed is ever sent.
            EXPECT_TRUE(cubit.state().is<app::ScanNetworkDevicesInProgress>());
        }
    }
}

TEST_F(ScanNetworkDevices, CancelledMidScanItClosesEveryOpenConnectionAndStaysInProgress)
{
    // Agents that take the request and never answer keep their connections open.
    FakeScanAgent &first = agent(2, {}, false);
    // Same silent behaviour as the agent above, at host 3.
    FakeScanAgent &second = agent(3, {}, false);
    // Long enough that only the cancel can close them.
    app::NetworkScanLimits patient = testsupport::quickScanLimits();
    // Twenty seconds exceeds every wait below, so any disconnection seen must come from the
    // cancel.
    patient.answerTimeout = 20s;
    ScanNetworkDevicesCubit &cubit = makeCubit(std::make_shared<FakeWifiInfo>(phoneOnNetwork()), patient);
    cubit.scanForDevices();
    // One received request per agent means both connections are open before the cancel.
    ASSERT_TRUE(
        testsupport::runUntil([&] { return first.received().size() == 1 && second.received().size() == 1; }, 5s));

    cubit.cancelScanDevices();
    EXPECT_TRUE(testsupport::runUntil([&] { return first.disconnections() == 1 && second.disconnections() == 1; }, 3s));
    testsupport::runFor(500ms);
    // Only the first InProgress was recorded: neither the cancel nor the closed connections
    // publish anything.
    EXPECT_EQ(published.size(), 1u);
    EXPECT_TRUE(cubit.state().is<app::ScanNetworkDevicesInProgress>());
}
