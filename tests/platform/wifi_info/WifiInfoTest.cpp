/*
 * Tests LinuxWifiInfo at two levels: parsing routing-table text built by routeLine into a default
 * route, and reading addresses from real interfaces inside a private network namespace set up by
 * the LinuxWifiInfoNetwork fixture. The parsing test picks the up default route with the lowest
 * metric and allows one with no gateway. The namespace tests check which address and mask are
 * reported for the route's interface, including which of two subnets the gateway selects.
 */
#include "platform/plugins/wifi_info/LinuxWifiInfo.h"

#include "support/Environment.h"
#include "support/OwnNetworkNamespace.h"
#include "support/TestNetwork.h"

#include <QCoro/QCoroTask>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

using platform::plugins::LinuxWifiInfo;
using platform::plugins::WifiAddresses;
using platform::plugins::WifiInfoError;
using platform::plugins::WifiInfoResult;

namespace {

// The header line the parser has to skip; routeLine rows follow its column order.
const QByteArray columns = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

// 192.168.1.1 and 10.0.0.1 as the kernel prints them on a little-endian machine
// are 0101A8C0 and 0100000A; the test builds them the same way on any machine.
QByteArray hex(const char *dotted)
{
    const QHostAddress address(QString::fromLatin1(dotted));
    const quint32 networkOrder = qToBigEndian(address.toIPv4Address());
    return QByteArray::number(networkOrder, 16).rightJustified(8, '0').toUpper();
}

QByteArray routeLine(const char *iface, const char *destination, const char *gateway, const char *flags, int metric,
                     const char *mask)
{
    // Fields in order: name, destination, gateway, flags, refcount 0, use 0, metric, mask, then
    // MTU, window and IRTT all 0.
    return QByteArray(iface) + '\t' + hex(destination) + '\t' + hex(gateway) + '\t' + flags + "\t0\t0\t" +
           QByteArray::number(metric) + '\t' + hex(mask) + "\t0\t0\t0\n";
}

WifiAddresses addressesOf(const WifiInfoResult &result)
{
    // Records a test failure with the error's reason and returns empty addresses, so the caller's
    // checks still run.
    if (const auto *error = std::get_if<WifiInfoError>(&result)) {
        ADD_FAILURE() << error->reason.toStdString();
        return {};
    }
    return std::get<WifiAddresses>(result);
}

} // namespace

TEST(LinuxWifiInfo, FindsTheDefaultRouteOfLowestMetric)
{
    // Flags 0003 set the up and gateway bits, 0001 only up; down0's 0002 lacks up, so its metric 1
    // does not win, eth0's 100 beats wlan0's 600, the /24 row is not a default, and the garbage
    // line is skipped.
    const QByteArray table = columns + routeLine("eth0", "10.0.0.0", "0.0.0.0", "0001", 0, "255.255.255.0") +
                             routeLine("wlan0", "0.0.0.0", "192.168.1.1", "0003", 600, "0.0.0.0") +
                             routeLine("eth0", "0.0.0.0", "10.0.0.1", "0003", 100, "0.0.0.0") +
                             routeLine("down0", "0.0.0.0", "10.9.9.9", "0002", 1, "0.0.0.0") + "garbage line\n";
    const auto route = LinuxWifiInfo::defaultRoute(table);
    ASSERT_TRUE(route);
    EXPECT_EQ(route->interfaceName, QStringLiteral("eth0"));
    ASSERT_TRUE(route->gateway);
    EXPECT_EQ(QHostAddress(*route->gateway), QHostAddress(QStringLiteral("10.0.0.1")));

    // A default route straight onto the link has no gateway.
    const auto onLink =
        LinuxWifiInfo::defaultRoute(columns + routeLine("tun0", "0.0.0.0", "0.0.0.0", "0001", 0, "0.0.0.0"));
    ASSERT_TRUE(onLink);
    EXPECT_EQ(onLink->interfaceName, QStringLiteral("tun0"));
    EXPECT_FALSE(onLink->gateway);

    EXPECT_FALSE(
        LinuxWifiInfo::defaultRoute(columns + routeLine("eth0", "10.0.0.0", "0.0.0.0", "0001", 0, "255.0.0.0")));
    EXPECT_FALSE(LinuxWifiInfo::defaultRoute(QByteArray()));
}

TEST(LinuxWifiInfo, UnreadableRoutingTableIsAnError)
{
    QTemporaryDir dir;
    // A routing-table path that does not exist makes read return the error alternative, not empty
    // addresses.
    LinuxWifiInfo wifi(dir.filePath(QStringLiteral("missing")));
    EXPECT_TRUE(std::holds_alternative<WifiInfoError>(wifi.read()));
}

class LinuxWifiInfoNetwork : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Skips unless an isolated network is allowed, then moves the process into its own
        // namespace, so the ip commands below do not change the machine's network.
        PELZU_REQUIRE_ISOLATED_NETWORK();
        QString error;
        ASSERT_TRUE(testsupport::enterOwnNetworkNamespace(&error)) << error.toStdString();
    }

    static bool ip(const QStringList &args)
    {
        QString error;
        const bool ok = testsupport::TestNetwork::ip(args, &error);
        EXPECT_TRUE(ok) << error.toStdString();
        return ok;
    }
};

TEST_F(LinuxWifiInfoNetwork, WithoutDefaultRouteThereIsNoWifi)
{
    QString error;
    auto network = testsupport::TestNetwork::create(81, false, &error);
    ASSERT_TRUE(network) << error.toStdString();
    // With no default route, every field is empty rather than an error.
    const WifiAddresses addresses = addressesOf(LinuxWifiInfo().read());
    EXPECT_FALSE(addresses.ipAddress);
    EXPECT_FALSE(addresses.gatewayAddress);
    EXPECT_FALSE(addresses.subnetMask);
}

TEST_F(LinuxWifiInfoNetwork, DefaultRouteOntoTheLinkGivesAddressAndMaskOnly)
{
    QString error;
    auto network = testsupport::TestNetwork::create(82, true, &error);
    ASSERT_TRUE(network) << error.toStdString();
    ASSERT_TRUE(network->addHost(5, &error)) << error.toStdString();

    // Through the plugin interface, as callers use it.
    const WifiAddresses addresses = addressesOf(QCoro::waitFor(LinuxWifiInfo().query()));
    EXPECT_EQ(addresses.ipAddress, QStringLiteral("10.213.82.1"));
    EXPECT_EQ(addresses.subnetMask, QStringLiteral("255.255.255.0"));
    EXPECT_FALSE(addresses.gatewayAddress);
}

TEST_F(LinuxWifiInfoNetwork, GatewayPicksTheAddressOnItsSubnet)
{
    QString error;
    auto network = testsupport::TestNetwork::create(83, false, &error);
    ASSERT_TRUE(network) << error.toStdString();
    const QString name = network->interfaceName();
    // A second subnet on the same link; the gateway sits on that one.
    ASSERT_TRUE(ip({QStringLiteral("addr"), QStringLiteral("add"), QStringLiteral("10.213.183.7/23"),
                    QStringLiteral("dev"), name}));
    ASSERT_TRUE(ip({QStringLiteral("route"), QStringLiteral("add"), QStringLiteral("default"), QStringLiteral("via"),
                    QStringLiteral("10.213.182.254"), QStringLiteral("dev"), name}));

    const WifiAddresses addresses = addressesOf(LinuxWifiInfo().read());
    EXPECT_EQ(addresses.ipAddress, QStringLiteral("10.213.183.7"));
    EXPECT_EQ(addresses.subnetMask, QStringLiteral("255.255.254.0"));
    EXPECT_EQ(addresses.gatewayAddress, QStringLiteral("10.213.182.254"));

    // With the gateway on the first subnet, the first address is the network's.
    ASSERT_TRUE(ip({QStringLiteral("route"), QStringLiteral("replace"), QStringLiteral("default"),
                    QStringLiteral("via"), QStringLiteral("10.213.83.254"), QStringLiteral("dev"), name}));
    const WifiAddresses again = addressesOf(LinuxWifiInfo().read());
    EXPECT_EQ(again.ipAddress, QStringLiteral("10.213.83.1"));
    EXPECT_EQ(again.subnetMask, QStringLiteral("255.255.255.0"));
    EXPECT_EQ(again.gatewayAddress, QStringLiteral("10.213.83.254"));
}
