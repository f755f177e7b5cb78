#include "platform/netpath/NetworkPathMonitor.h"
#include "platform/netpath/NetlinkPathReader.h"

#include "support/Environment.h"
#include "support/EventLoop.h"
#include "support/FdCount.h"
#include "support/TestNetwork.h"
#include "support/TunnelClient.h"

#include <linux/if_arp.h>
#include <sched.h>

#include <memory>

using namespace std::chrono_literals;
using platform::netpath::InterfaceType;
using platform::netpath::NetworkPath;
using platform::netpath::NetworkPathMonitor;

namespace {

// Long enough for the kernel's notification to reach the monitor; used only
// where the point is that nothing arrives.
constexpr auto kQuietPeriod = 300ms;

// The links made here must neither meet those of tests running beside this one
// nor let their changes reach the monitor: after checking that this process
// already sits in a private namespace, it moves into a further one of its own.
bool ownNetworkNamespace()
{
    static const bool entered =
        testsupport::inPrivateNetworkNamespace() && testsupport::isRoot() && ::unshare(CLONE_NEWNET) == 0;
    return entered;
}

void ip(const QStringList &args)
{
    QString error;
    ASSERT_TRUE(testsupport::TestNetwork::ip(args, &error)) << error.toStdString();
}

// A persistent tun or tap device, without the IPv6 link-local address the
// kernel would add once it has carrier: that would change the path at a time
// of the kernel's choosing.
void addTunnel(const char *name, const char *mode)
{
    ip({"tuntap", "add", "dev", name, "mode", mode});
    ip({"link", "set", "dev", name, "addrgenmode", "none"});
}

// Records what a monitor reports, as the "pelzu/networkInfo" channel would.
struct Recorder
{
    QList<bool> tunnelInUse;
    QList<NetworkPath> paths;

    void attach(NetworkPathMonitor &monitor)
    {
        monitor.setPathUpdateHandler([this](const NetworkPath &path) {
            paths.append(path);
            tunnelInUse.append(path.usesInterfaceType(InterfaceType::other));
        });
    }

    bool waitForCount(qsizetype count)
    {
        return testsupport::runUntil([&] { return paths.size() >= count; }, 5s);
    }
};

class NetworkPathMonitorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PELZU_REQUIRE_OR_SKIP(ownNetworkNamespace(),
                              "needs root in a private network namespace (run through scripts/test)");
    }

    void TearDown() override
    {
        for (const char *name : {"pztun0", "pztun1"})
            testsupport::TestNetwork::ip({QStringLiteral("link"), QStringLiteral("del"), QLatin1String(name)});
    }
};

class TunnelModeTest : public NetworkPathMonitorTest, public ::testing::WithParamInterface<const char *>
{
};

TEST_P(TunnelModeTest, CountsATunnelOnlyWhileUpWithAClientAttached)
{
    NetworkPathMonitor monitor;
    Recorder recorder;
    recorder.attach(monitor);
    ASSERT_FALSE(monitor.start());
    ASSERT_TRUE(recorder.waitForCount(1));
    EXPECT_EQ(recorder.tunnelInUse, QList<bool>{false});

    // Up without a client: no carrier, so no part of the path.
    addTunnel("pztun0", GetParam());
    ip({"link", "set", "pztun0", "up"});
    testsupport::runFor(kQuietPeriod);
    EXPECT_EQ(recorder.tunnelInUse, QList<bool>{false});

    auto client = std::make_unique<testsupport::TunnelClient>("pztun0", GetParam());
    ASSERT_TRUE(client->attached());
    ASSERT_TRUE(recorder.waitForCount(2));
    // The client dies and leaves its interface up.
    client->close();
    ASSERT_TRUE(recorder.waitForCount(3));
    EXPECT_EQ(recorder.tunnelInUse, (QList<bool>{false, true, false}));

    // With a client again, then taken down.
    client = std::make_unique<testsupport::TunnelClient>("pztun0", GetParam());
    ASSERT_TRUE(client->attached());
    ASSERT_TRUE(recorder.waitForCount(4));
    ip({"link", "set", "pztun0", "down"});
    ASSERT_TRUE(recorder.waitForCount(5));
    EXPECT_EQ(recorder.tunnelInUse, (QList<bool>{false, true, false, true, false}));

    monitor.cancel();
    ip({"link", "set", "pztun0", "up"});
    testsupport::runFor(kQuietPeriod);
    EXPECT_EQ(recorder.paths.size(), 5);
}

INSTANTIATE_TEST_SUITE_P(TunAndTap, TunnelModeTest, ::testing::Values("tun", "tap"));

TEST_F(NetworkPathMonitorTest, ChangeKeepingTheAnswerStillReportsOnce)
{
    NetworkPathMonitor monitor;
    Recorder recorder;
    recorder.attach(monitor);
    addTunnel("pztun0", "tun");
    ip({"link", "set", "pztun0", "up"});
    const testsupport::TunnelClient client0("pztun0", "tun");
    ASSERT_TRUE(client0.attached());
    ASSERT_TRUE(client0.waitUntilRunning());
    ASSERT_FALSE(monitor.start());
    ASSERT_TRUE(recorder.waitForCount(1));
    EXPECT_EQ(recorder.tunnelInUse, QList<bool>{true});

    // The path changes (a new address) while the answer stays true.
    ip({"addr", "add", "10.213.90.1", "peer", "10.213.90.2", "dev", "pztun0"});
    ASSERT_TRUE(recorder.waitForCount(2));
    EXPECT_EQ(recorder.tunnelInUse, (QList<bool>{true, true}));
    const auto &addresses = recorder.paths.last().addresses;
    ASSERT_EQ(addresses.size(), 1);
    EXPECT_EQ(addresses[0].address, QHostAddress(QStringLiteral("10.213.90.1"))); // ours, not the peer's
    EXPECT_EQ(addresses[0].prefixLength, 32);

    // A second tunnel coming up changes the path too.
    addTunnel("pztun1", "tun");
    const testsupport::TunnelClient client1("pztun1", "tun");
    ASSERT_TRUE(client1.attached());
    ip({"link", "set", "pztun1", "up"});
    ASSERT_TRUE(recorder.waitForCount(3));
    EXPECT_EQ(recorder.tunnelInUse.last(), true);

    // The kernel announces the link again, but the path is the same.
    ip({"link", "set", "pztun0", "mtu", "1400"});
    testsupport::runFor(kQuietPeriod);
    EXPECT_EQ(recorder.paths.size(), 3);
}

TEST_F(NetworkPathMonitorTest, CancelBeforeTheFirstReportDeliversNothingAndLeavesNoDescriptor)
{
    const int before = testsupport::openFileDescriptorCount();
    {
        NetworkPathMonitor monitor;
        Recorder recorder;
        recorder.attach(monitor);
        ASSERT_FALSE(monitor.start());
        EXPECT_TRUE(monitor.start()) << "a second start is refused";
        monitor.cancel();
        testsupport::runFor(kQuietPeriod);
        EXPECT_TRUE(recorder.paths.isEmpty());
        EXPECT_TRUE(monitor.start()) << "a cancelled monitor stays cancelled";
    }
    {
        NetworkPathMonitor monitor;
        Recorder recorder;
        recorder.attach(monitor);
        ASSERT_FALSE(monitor.start());
        ASSERT_TRUE(recorder.waitForCount(1));
    }                          // destroyed while watching
    testsupport::runFor(50ms); // lets deferred deletions run
    EXPECT_EQ(testsupport::openFileDescriptorCount(), before);
}

TEST_F(NetworkPathMonitorTest, HandlerMayDeleteTheMonitor)
{
    auto *monitor = new NetworkPathMonitor;
    int reports = 0;
    monitor->setPathUpdateHandler([&](const NetworkPath &) {
        // The second report comes from a change notification: delete there.
        if (++reports == 2)
            delete monitor;
    });
    ASSERT_FALSE(monitor->start());
    ASSERT_TRUE(testsupport::runUntil([&] { return reports == 1; }, 5s));
    addTunnel("pztun0", "tun");
    const testsupport::TunnelClient client("pztun0", "tun");
    ASSERT_TRUE(client.attached());
    ip({"link", "set", "pztun0", "up"});
    ASSERT_TRUE(testsupport::runUntil([&] { return reports == 2; }, 5s));
    ip({"link", "set", "pztun0", "down"});
    testsupport::runFor(kQuietPeriod);
    EXPECT_EQ(reports, 2);
}

TEST_F(NetworkPathMonitorTest, ReaderSeesLoopbackOnlyOnceUp)
{
    ip({"link", "set", "lo", "down"});
    QString error;
    auto path = platform::netpath::readNetworkPath(&error);
    ASSERT_TRUE(path) << error.toStdString();
    EXPECT_FALSE(path->usesInterfaceType(InterfaceType::loopback));

    ip({"link", "set", "lo", "up"});
    path = platform::netpath::readNetworkPath(&error);
    ASSERT_TRUE(path) << error.toStdString();
    ASSERT_EQ(path->availableInterfaces.size(), 1);
    EXPECT_EQ(path->availableInterfaces[0].name, QStringLiteral("lo"));
    EXPECT_EQ(path->availableInterfaces[0].type, InterfaceType::loopback);
    EXPECT_TRUE(path->addresses.contains(
        platform::netpath::InterfaceAddress{path->availableInterfaces[0].index, QHostAddress::LocalHost, 8}));
    EXPECT_FALSE(path->usesInterfaceType(InterfaceType::other));
}

struct Classification
{
    unsigned short hardwareType;
    const char *kind;
    InterfaceType expected;
};

TEST(InterfaceTypeTest, TunnelsAreOtherWhateverTheirLinkLayer)
{
    const Classification cases[] = {
        {ARPHRD_NONE, "tun", InterfaceType::other},
        {ARPHRD_ETHER, "tun", InterfaceType::other}, // tap
        {ARPHRD_NONE, "wireguard", InterfaceType::other},
        {ARPHRD_PPP, "", InterfaceType::other},
        {ARPHRD_TUNNEL, "ipip", InterfaceType::other},
        {ARPHRD_IPGRE, "gre", InterfaceType::other},
        {ARPHRD_ETHER, "gretap", InterfaceType::other},
        {ARPHRD_SIT, "sit", InterfaceType::other},
        {ARPHRD_TUNNEL6, "ip6tnl", InterfaceType::other},
        {ARPHRD_NONE, "xfrm", InterfaceType::other},
        {ARPHRD_ETHER, "", InterfaceType::wiredEthernet},
        {ARPHRD_ETHER, "veth", InterfaceType::wiredEthernet},
        {ARPHRD_ETHER, "bridge", InterfaceType::wiredEthernet},
        {ARPHRD_LOOPBACK, "", InterfaceType::loopback},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(platform::netpath::interfaceTypeFor(c.hardwareType, QString::fromLatin1(c.kind)), c.expected)
            << c.hardwareType << " " << c.kind;
    }
}

} // namespace
