#include "RealHost.h"

#include "cubit/network_info_cubit/network_info_cubit.h"
#include "platform/plugins/wifi_info/LinuxWifiInfo.h"

#include "support/Environment.h"
#include "support/EventLoop.h"
#include "support/OwnNetworkNamespace.h"
#include "support/TestNetwork.h"
#include "support/TunnelClient.h"

#include <gtest/gtest.h>

using app::NetworkInfoState;
using namespace std::chrono_literals;

namespace {

const QString tunnel = QStringLiteral("pzvpn1");

void ip(const QStringList &args)
{
    QString error;
    ASSERT_TRUE(testsupport::TestNetwork::ip(args, &error)) << error.toStdString();
}

std::string describe(const NetworkInfoState &state)
{
    return QStringLiteral("{wifi %1, gateway %2, mask %3, vpn %4, connected %5}")
        .arg(state.wifiIp.value_or(QStringLiteral("-")), state.gatewayIp.value_or(QStringLiteral("-")),
             state.subnetMask.value_or(QStringLiteral("-")))
        .arg(state.isVpnActive)
        .arg(state.isConnected)
        .toStdString();
}

class NetworkInfoFromTheHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Tunnels and routes made here must not reach tests running beside this one.
        PELZU_REQUIRE_ISOLATED_NETWORK();
        QString error;
        ASSERT_TRUE(testsupport::enterOwnNetworkNamespace(&error)) << error.toStdString();
        network = testsupport::TestNetwork::create(52, false, &error);
        ASSERT_TRUE(network) << error.toStdString();
    }

    void TearDown() override { testsupport::TestNetwork::ip({QStringLiteral("link"), QStringLiteral("del"), tunnel}); }

    // Runs until the cubit's state is `expected`.
    void expectState(const app::NetworkInfoCubit &cubit, const NetworkInfoState &expected)
    {
        EXPECT_TRUE(testsupport::runUntil([&] { return cubit.state() == expected; }, 5s))
            << "wanted " << describe(expected) << ", have " << describe(cubit.state());
    }

    std::unique_ptr<testsupport::TestNetwork> network;
};

} // namespace

// The real Wi-Fi query and the host's network-path events in this process's own
// network: every event refreshes the addresses along with the VPN flag.
TEST_F(NetworkInfoFromTheHost, TheCubitFollowsATunnelAndRereadsTheAddressesOnEachEvent)
{
    // Up before App starts: the host's first event already says VPN.
    ip({"tuntap", "add", "dev", tunnel, "mode", "tun"});
    ip({"link", "set", tunnel, "up"});
    // A running VPN client: a tunnel without one does not count.
    const testsupport::TunnelClient client(tunnel.toLatin1().constData(), "tun");
    ASSERT_TRUE(client.attached());
    ASSERT_TRUE(client.waitUntilRunning());

    RealHost host;
    app::NetworkInfoCubit cubit(&host.engine.appMessenger(), std::make_shared<platform::plugins::LinuxWifiInfo>());
    // No default route yet: no Wi-Fi.
    expectState(cubit, NetworkInfoState{std::nullopt, std::nullopt, std::nullopt, true, false});

    const QString gateway = network->address(254).toString();
    ip({"route", "replace", "default", "via", gateway, "dev", network->interfaceName()});
    const NetworkInfoState connected{network->localAddress().toString(), gateway, network->maskText(), false, true};

    ip({"link", "set", tunnel, "down"});
    expectState(cubit, connected);

    ip({"link", "set", tunnel, "up"});
    NetworkInfoState vpn = connected;
    vpn.isVpnActive = true;
    expectState(cubit, vpn);

    cubit.close();
}
