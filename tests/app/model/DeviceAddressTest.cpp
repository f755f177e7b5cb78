#include "helpers/host-resolver.helper.h"
#include "types/device.h"
#include "types/domain-regex.h"

#include "support/Environment.h"
#include "support/FakeHostResolver.h"
#include "support/WaitForTask.h"

#include <gtest/gtest.h>

#include <memory>

using app::AddressResolutionError;
using app::Device;
using app::MacAddress;
using testsupport::FakeHostResolver;
using testsupport::waitForTask;

namespace {

Device deviceWithWakeAddress(const QString &wakeAddress, std::shared_ptr<app::HostResolver> resolver)
{
    return Device(QStringLiteral("Desk"), wakeAddress, MacAddress(QStringLiteral("AA:BB:CC:DD:EE:FF")), 9,
                  QHostAddress(QStringLiteral("192.168.1.20")), 1, std::nullopt, app::DeviceNetwork{nullptr, resolver});
}

struct ResolutionCase
{
    const char *wakeAddress;
    const char *resolved; // nullptr: fails with `message`
    const char *message;
    bool lookedUp;
};

class WakeAddress : public testing::TestWithParam<ResolutionCase>
{
};

TEST_P(WakeAddress, ResolvesLiteralsAndHostNames)
{
    const ResolutionCase &c = GetParam();
    auto resolver = std::make_shared<FakeHostResolver>();
    resolver->add(QStringLiteral("mypc.local"),
                  {QHostAddress(QStringLiteral("192.168.1.44")), QHostAddress(QStringLiteral("192.168.1.45"))});
    resolver->add(QStringLiteral("server"), {QHostAddress(QStringLiteral("10.0.0.8"))});
    resolver->add(QStringLiteral("empty.example"), {});
    resolver->failFor(QStringLiteral("broken.example"));

    const QString text = QString::fromUtf8(c.wakeAddress);
    Device device = deviceWithWakeAddress(text, resolver);
    if (c.resolved) {
        EXPECT_EQ(waitForTask(device.ipAddress()), QHostAddress(QString::fromUtf8(c.resolved)));
    } else {
        try {
            waitForTask(device.ipAddress());
            ADD_FAILURE() << "resolved " << c.wakeAddress;
        } catch (const AddressResolutionError &error) {
            EXPECT_EQ(error.message(), QString::fromUtf8(c.message));
        }
    }
    EXPECT_EQ(resolver->queries(), c.lookedUp ? QStringList{text} : QStringList{});
}

INSTANTIATE_TEST_SUITE_P(
    Table, WakeAddress,
    testing::Values(ResolutionCase{"192.168.1.255", "192.168.1.255", nullptr, false},
                    ResolutionCase{"10.0.0.7", "10.0.0.7", nullptr, false},
                    ResolutionCase{"fe80::1", "fe80::1", nullptr, false},
                    // First address of the lookup; the unescaped dots let "server" match.
                    ResolutionCase{"mypc.local", "192.168.1.44", nullptr, true},
                    ResolutionCase{"server", "10.0.0.8", nullptr, true},
                    ResolutionCase{"empty.example", nullptr, "Unable to lookup: empty.example", true},
                    ResolutionCase{"unknown.example", nullptr, "Unable to lookup: unknown.example", true},
                    ResolutionCase{"broken.example", nullptr, "lookup failed: broken.example", true},
                    ResolutionCase{"nas", nullptr, "Unable to parse IP address", false},
                    ResolutionCase{"pc-1", nullptr, "Unable to parse IP address", false},
                    ResolutionCase{"host1", nullptr, "Unable to parse IP address", false},
                    ResolutionCase{"192.168.1.256", nullptr, "Unable to parse IP address", false},
                    ResolutionCase{"", nullptr, "Unable to parse IP address", false}));

TEST(WakeAddressResolution, EveryCallResolvesAgain)
{
    auto resolver = std::make_shared<FakeHostResolver>();
    resolver->add(QStringLiteral("mypc.local"), {QHostAddress(QStringLiteral("192.168.1.44"))});
    Device device = deviceWithWakeAddress(QStringLiteral("mypc.local"), resolver);
    waitForTask(device.ipAddress());
    resolver->add(QStringLiteral("mypc.local"), {QHostAddress(QStringLiteral("192.168.1.50"))});
    EXPECT_EQ(waitForTask(device.ipAddress()), QHostAddress(QStringLiteral("192.168.1.50")));
    EXPECT_EQ(resolver->queries().size(), 2);
}

TEST(WakeAddressResolution, AResolutionOutlivesItsDevice)
{
    auto resolver = std::make_shared<FakeHostResolver>();
    auto device = std::make_unique<Device>(
        QStringLiteral("Desk"), QStringLiteral("mypc.local"), MacAddress(QStringLiteral("AA:BB:CC:DD:EE:FF")), 9,
        QHostAddress(QStringLiteral("192.168.1.20")), 1, std::nullopt, app::DeviceNetwork{nullptr, resolver});
    resolver->add(QStringLiteral("mypc.local"), {QHostAddress(QStringLiteral("10.1.2.3"))});
    auto task = device->ipAddress();
    device.reset();
    EXPECT_EQ(waitForTask(std::move(task)), QHostAddress(QStringLiteral("10.1.2.3")));
}

TEST(DomainRegex, MatchesAtTheStartOnly)
{
    EXPECT_TRUE(app::matchesDomainRegex(QStringLiteral("a_b-c.de")));
    EXPECT_TRUE(app::matchesDomainRegex(QStringLiteral("mypc.local trailing")));
    EXPECT_FALSE(app::matchesDomainRegex(QStringLiteral(" mypc.local")));
    EXPECT_FALSE(app::matchesDomainRegex(QStringLiteral("://mypc.local")));
}

// The system resolver answers from the hosts file here; this sends nothing.
TEST(SystemHostResolver, LooksUpIpv4AddressesOnly)
{
    PELZU_REQUIRE_OR_SKIP(testsupport::inPrivateNetworkNamespace(),
                          "needs a private network namespace, so no lookup can leave the machine");
    app::SystemHostResolver resolver;
    const QList<QHostAddress> addresses = waitForTask(resolver.lookupIpv4(QStringLiteral("localhost")));
    ASSERT_FALSE(addresses.isEmpty());
    for (const QHostAddress &address : addresses)
        EXPECT_EQ(address.protocol(), QAbstractSocket::IPv4Protocol);
    EXPECT_TRUE(addresses.first().isLoopback());

    // A NUL would cut the name short; such a name is never looked up.
    EXPECT_TRUE(waitForTask(resolver.lookupIpv4(QString::fromUtf8("localhost\0.evil", 15))).isEmpty());
}

} // namespace
