#include "CardsTestSupport.h"

#include "constants/app-colors.h"
#include "helpers/host-resolver.helper.h"
#include "support/Environment.h"
#include "support/EventLoop.h"
#include "support/FakeNameServer.h"
#include "support/IsolatedChild.h"
#include "widgets/card-pieces.widget.h"
#include "widgets/device-network-info.widget.h"
#include "widgets/material-icons.h"
#include "widgets/status-pill.widget.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using app::DeviceNetworkInfo;

// Text the card shows in place of a missing source IP or mask, as the no-wifi test checks.
const QString emDash = QStringLiteral("\u2014");

// Builds a wifi state in which `isConnected` follows whether an IP is given, so passing `nullopt`
// for the IP gives a disconnected state; the mask is set independently, and VPN is off unless
// asked.
app::NetworkInfoState network(std::optional<QString> ip, std::optional<QString> mask, bool vpn = false)
{
    app::NetworkInfoState state;
    state.wifiIp = std::move(ip);
    state.subnetMask = std::move(mask);
    state.isVpnActive = vpn;
    state.isConnected = state.wifiIp.has_value();
    return state;
}

// One row of the verdict table; when `label` is empty no chip is expected, and `icon` and `color`
// are then written as 0 and never read.
struct VerdictCase
{
    const char *name;
    app::NetworkInfoState network;
    const char *wakeAddress;
    std::optional<QString> resolved;
    std::optional<QString> label; // none: no chip
    char32_t icon;
    QRgb color;
};

class Verdict : public ::testing::TestWithParam<VerdictCase>
{
};

// The domain flag comes from `_isDomain` on the same wake text, so each row checks both how the
// address is classified and which chip follows.
TEST_P(Verdict, FirstMatchingRowWins)
{
    const VerdictCase &c = GetParam();
    const QString wake = QString::fromLatin1(c.wakeAddress);
    const auto chip = DeviceNetworkInfo::verdict(cardstest::english(), c.network, DeviceNetworkInfo::_isDomain(wake),
                                                 wake, c.resolved);
    // ASSERT rather than EXPECT, so a missing chip never reaches the `*c.label` dereference below.
    ASSERT_EQ(chip.has_value(), c.label.has_value());
    if (!chip)
        return;
    EXPECT_EQ(chip->label, *c.label);
    EXPECT_EQ(chip->icon, c.icon);
    EXPECT_EQ(chip->color, QColor::fromRgba(c.color));
}

const auto home = network(QStringLiteral("192.168.1.20"), QStringLiteral("255.255.255.0"));

// Rows are checked in priority order: VPN wins even with no wifi at all, then a host name is
// judged by whether it resolved, then a dotted address by subnet; no wifi, a zero mask or a
// three-part mask give no chip. The lambda turns each row's `name` into the test's suffix.
INSTANTIATE_TEST_SUITE_P(
    Table, Verdict,
    ::testing::Values(
        VerdictCase{"VpnBeatsEverything",
                    network(QStringLiteral("192.168.1.20"), QStringLiteral("255.255.255.0"), true), "192.168.1.255",
                    std::nullopt, QStringLiteral("VPN active"), app::icons::vpn, app::colors::pendingAmber},
        VerdictCase{"VpnBeatsAHostName", network(std::nullopt, std::nullopt, true), "nas.local",
                    QStringLiteral("192.168.1.30"), QStringLiteral("VPN active"), app::icons::vpn,
                    app::colors::pendingAmber},
        VerdictCase{"DomainResolves", home, "nas.local", QStringLiteral("10.9.9.9"), QStringLiteral("Domain resolves"),
                    app::icons::check, app::colors::successGreen},
        VerdictCase{"DomainDoesNotResolve", home, "nas.local", std::nullopt, QStringLiteral("Domain does not resolve"),
                    app::icons::timeout, app::colors::errorRed},
        VerdictCase{"DirectedBroadcastSameSubnet", home, "192.168.1.255", std::nullopt, QStringLiteral("Same subnet"),
                    app::icons::check, app::colors::successGreen},
        VerdictCase{"DifferentSubnet", home, "192.168.2.10", std::nullopt, QStringLiteral("Different subnet"),
                    app::icons::info, app::colors::pendingAmber},
        // 300 is read as it is and spills into the third part, which the mask keeps.
        VerdictCase{"NoRangeCheck", home, "192.168.1.300", std::nullopt, QStringLiteral("Same subnet"),
                    app::icons::check, app::colors::successGreen},
        VerdictCase{"ThreePartsIsAHostName", home, "10.0.0", std::nullopt, QStringLiteral("Domain does not resolve"),
                    app::icons::timeout, app::colors::errorRed},
        VerdictCase{"NoWifi", network(std::nullopt, std::nullopt), "192.168.1.255", std::nullopt, std::nullopt, 0, 0},
        VerdictCase{"ZeroMask", network(QStringLiteral("192.168.1.20"), QStringLiteral("0.0.0.0")), "192.168.1.255",
                    std::nullopt, std::nullopt, 0, 0},
        VerdictCase{"MalformedMask", network(QStringLiteral("192.168.1.20"), QStringLiteral("255.255.0")),
                    "192.168.1.255", std::nullopt, std::nullopt, 0, 0}),
    [](const auto &param) { return std::string(param.param.name); });

TEST(NetworkInfoRules, IntegersOfTheFourParts)
{
    EXPECT_EQ(DeviceNetworkInfo::_ipToInt(QStringLiteral("192.168.1.20")), 0xC0A80114);
    EXPECT_EQ(DeviceNetworkInfo::_ipToInt(QStringLiteral("255.255.255.255")), 0xFFFFFFFFLL);
    EXPECT_EQ(DeviceNetworkInfo::_ipToInt(QStringLiteral("1.2.3")), std::nullopt);
    EXPECT_EQ(DeviceNetworkInfo::_ipToInt(QStringLiteral("1.2.3.x")), std::nullopt);
    EXPECT_EQ(DeviceNetworkInfo::_ipToInt(QStringLiteral("1.2.3.99999999999999999999999")), std::nullopt);
    EXPECT_TRUE(DeviceNetworkInfo::_isDomain(QStringLiteral("fe80::1")));
    EXPECT_FALSE(DeviceNetworkInfo::_isDomain(QStringLiteral("10.0.0.300")));
    EXPECT_EQ(DeviceNetworkInfo::_sameNetwork(QStringLiteral("10.0.0.1"), std::nullopt, QStringLiteral("255.0.0.0")),
              std::nullopt);
}

// The card in a window, with its cubits.
struct Card
{
    // One device named NAS with the given wake address, selected at index 0, plus the given wifi
    // addresses. The card is 330 wide at its own hint height and is shown, so visibility checks
    // mean something. `cubits` is declared before `card`, so the provider exists when the card is
    // built and outlives it.
    Card(QString wakeAddress, std::optional<platform::plugins::WifiAddresses> wifi,
         std::shared_ptr<app::AnyAddressResolver> resolver)
        : cubits({cardstest::device(QStringLiteral("NAS"), wakeAddress, 1, QStringLiteral("00-11-22-33-44-55"))}, 0,
                 std::move(wifi))
        , card(cubits.cubits.provider, cardstest::english(), std::move(resolver))
    {
        card.resize(330, card.sizeHint().height());
        card.show();
    }

    // Returns empty while the chip is hidden, so a stale label left in a hidden chip never passes
    // a check.
    QString chipLabel() const { return card.chip()->isVisible() ? card.chip()->label() : QString(); }
    // Empty while the sub-value under the target is hidden, as it is for a plain IP target.
    QString targetSub() const
    {
        return card.targetCell()->subValue()->isVisible() ? card.targetCell()->subValue()->text() : QString();
    }

    cardstest::CardCubits cubits;
    DeviceNetworkInfo card;
};

const platform::plugins::WifiAddresses homeWifi{QStringLiteral("192.168.1.20"), QStringLiteral("192.168.1.1"),
                                                QStringLiteral("255.255.255.0")};

// A numeric wake address is compared without any lookup, hence `lookupsStarted` stays 0 and the
// target has no sub-value. `runUntil` waits up to 5s for the verdict to appear.
TEST(NetworkInfoCard, ShowsTheAddressesAndTheSubnetVerdict)
{
    Card c(QStringLiteral("192.168.1.255"), homeWifi, nullptr);
    ASSERT_TRUE(testsupport::runUntil([&] { return c.chipLabel() == QStringLiteral("Same subnet"); }, 5s));
    EXPECT_EQ(c.card.sourceCell()->label()->text(), QStringLiteral("Source IP"));
    EXPECT_EQ(c.card.sourceCell()->value()->text(), QStringLiteral("192.168.1.20"));
    EXPECT_EQ(c.card.targetCell()->label()->text(), QStringLiteral("Target IP"));
    EXPECT_EQ(c.card.targetCell()->value()->text(), QStringLiteral("192.168.1.255"));
    EXPECT_EQ(c.targetSub(), QString());
    EXPECT_EQ(c.card.maskCell()->value()->text(), QStringLiteral("255.255.255.0"));
    EXPECT_EQ(c.card.macCell()->label()->text(), QStringLiteral("Target MAC address"));
    EXPECT_EQ(c.card.macCell()->value()->text(), QStringLiteral("00-11-22-33-44-55"));
    EXPECT_EQ(c.card.lookupsStarted(), 0);
}

// Nothing is awaited here, so the test lets the event loop run 50ms before checking that the
// dashes and the missing chip have settled.
TEST(NetworkInfoCard, WithoutWifiShowsDashesAndNoChip)
{
    Card c(QStringLiteral("192.168.1.255"), std::nullopt, nullptr);
    testsupport::runFor(50ms);
    EXPECT_EQ(c.card.sourceCell()->value()->text(), emDash);
    EXPECT_EQ(c.card.maskCell()->value()->text(), emDash);
    EXPECT_FALSE(c.card.chip()->isVisible());
}

// With an empty device list the card asks for no height and holds no verdict.
TEST(NetworkInfoCard, TakesNoSpaceWithoutASelectedDevice)
{
    cardstest::CardCubits cubits{{}};
    DeviceNetworkInfo card(cubits.cubits.provider, cardstest::english(), nullptr);
    EXPECT_EQ(card.sizeHint().height(), 0);
    EXPECT_FALSE(card.shownVerdict().has_value());
}

// Host names through the system resolver, answered by a name server of the
// test's own inside an isolated child.
TEST(NetworkInfoCard, HostNamesThroughARealResolver)
{
    PELZU_REQUIRE_ISOLATED_NETWORK();
    // Runs only the `NetworkInfoCardChild` tests, in a child with its own local name server, and
    // attaches the child's output to a failure.
    const auto run = testsupport::runInIsolatedChildWithLocalNameServer(QStringLiteral("NetworkInfoCardChild.*"));
    EXPECT_TRUE(run.passed()) << run.output.toStdString();
}

class NetworkInfoCardChild : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(names.listen(QHostAddress(QStringLiteral("127.0.0.53")))); }

    testsupport::FakeNameServer names;
    // Each test gets a fresh resolver, shared with the card it builds.
    std::shared_ptr<app::SystemHostResolver> resolver = std::make_shared<app::SystemHostResolver>();
};

TEST_F(NetworkInfoCardChild, AResolvingNameShowsItsAddressAndLooksUpOnce)
{
    // The 200ms delay on the answer leaves time to see the card while the lookup is still running.
    names.addAddress(QStringLiteral("nas.local"), QHostAddress(QStringLiteral("192.168.1.30")), 200ms);
    Card c(QStringLiteral("nas.local"), homeWifi, resolver);
    // While the lookup runs: not resolved.
    EXPECT_EQ(c.chipLabel(), QStringLiteral("Domain does not resolve"));
    // A host-name target is labelled "Target address", unlike "Target IP" for a numeric one, and
    // shows "Unresolvable" until an answer arrives.
    EXPECT_EQ(c.targetSub(), QStringLiteral("Unresolvable"));
    EXPECT_EQ(c.card.targetCell()->label()->text(), QStringLiteral("Target address"));
    ASSERT_TRUE(testsupport::runUntil([&] { return c.chipLabel() == QStringLiteral("Domain resolves"); }, 5s));
    EXPECT_EQ(c.card.targetCell()->value()->text(), QStringLiteral("nas.local"));
    EXPECT_EQ(c.targetSub(), QStringLiteral("192.168.1.30"));
    EXPECT_EQ(c.card.chip()->color(), QColor::fromRgba(app::colors::successGreen));

    // Rebuilds (theme, network) reuse the result.
    c.cubits.cubits.appearance->setBrightness(platform::plugins::Brightness::Dark);
    // Both the theme change and reselecting the same device rebuild the card; `lookupsStarted`
    // staying at 1 shows that the resolved address is kept and not asked for again.
    c.cubits.deviceCubit().selectDevice(c.cubits.deviceCubit().state().devices.first());
    testsupport::runFor(100ms);
    EXPECT_EQ(c.card.lookupsStarted(), 1);
    EXPECT_EQ(c.chipLabel(), QStringLiteral("Domain resolves"));
}

TEST_F(NetworkInfoCardChild, AnIpv6OnlyNameResolvesToItsFirstAddress)
{
    // The name has only an IPv6 address, and the sub-value must show that address.
    names.addAddress(QStringLiteral("v6.pelzu.test"), QHostAddress(QStringLiteral("fd00::30")));
    Card c(QStringLiteral("v6.pelzu.test"), homeWifi, resolver);
    ASSERT_TRUE(testsupport::runUntil([&] { return c.chipLabel() == QStringLiteral("Domain resolves"); }, 5s));
    EXPECT_EQ(c.targetSub(), QStringLiteral("fd00::30"));
}

TEST_F(NetworkInfoCardChild, AFailingNameDoesNotResolve)
{
    const QString name = QStringLiteral("missing.pelzu.test");
    Card c(name, homeWifi, resolver);
    // The card shows the same while the lookup runs: only the answer, and its lookup ending, prove anything.
    ASSERT_TRUE(testsupport::runUntil(
        [&] { return names.answerCount(name) > 0 && names.answerCount(name) == names.queryCount(name); }, 5s));
    ASSERT_TRUE(testsupport::runUntil([&] { return c.card.lookupsEnded() == 1; }, 5s));
    EXPECT_EQ(c.card.lookupsStarted(), 1);
    EXPECT_EQ(c.chipLabel(), QStringLiteral("Domain does not resolve"));
    EXPECT_EQ(c.targetSub(), QStringLiteral("Unresolvable"));
    EXPECT_EQ(c.card.chip()->color(), QColor::fromRgba(app::colors::errorRed));
}

TEST_F(NetworkInfoCardChild, ALookupEndingAfterTheAddressChangedIsIgnored)
{
    // The first name answers after 600ms; the second answers after 2500ms, which is later than
    // this test waits, so its lookup is still running at the checks.
    names.addAddress(QStringLiteral("slow.pelzu.test"), QHostAddress(QStringLiteral("192.168.1.40")), 600ms);
    names.addAddress(QStringLiteral("never.pelzu.test"), QHostAddress(QStringLiteral("192.168.1.50")), 2500ms);
    cardstest::CardCubits cubits({cardstest::device(QStringLiteral("A"), QStringLiteral("slow.pelzu.test"), 1),
                                  cardstest::device(QStringLiteral("B"), QStringLiteral("never.pelzu.test"), 2)},
                                 0, homeWifi);
    DeviceNetworkInfo card(cubits.cubits.provider, cardstest::english(), resolver);
    // Waiting for the first query to reach the server makes sure the device switch below happens
    // while that lookup runs.
    ASSERT_TRUE(testsupport::runUntil([&] { return names.queryCount(QStringLiteral("slow.pelzu.test")) > 0; }, 5s));
    cubits.deviceCubit().selectNextDevice(); // the wake address changes mid-lookup
    // The first lookup is answered and ends; the second is still waiting for its answer.
    ASSERT_TRUE(testsupport::runUntil(
        [&] { return names.answerCount(QStringLiteral("slow.pelzu.test")) > 0 && card.lookupsEnded() == 1; }, 5s));
    // Only the first name has been answered, so anything resolved on the card could only have come
    // from that lookup.
    ASSERT_EQ(names.answerCount(QStringLiteral("never.pelzu.test")), 0);
    EXPECT_EQ(card.targetCell()->value()->text(), QStringLiteral("never.pelzu.test"));
    EXPECT_EQ(card.targetCell()->subValue()->text(), QStringLiteral("Unresolvable"));
    EXPECT_EQ(card.shownVerdict()->label, QStringLiteral("Domain does not resolve"));
    EXPECT_EQ(card.lookupsStarted(), 2);
}

} // namespace
