#include "HostHarness.h"

#include "platform/engine/EventChannel.h"

#include "support/Environment.h"
#include "support/OwnNetworkNamespace.h"
#include "support/TestNetwork.h"
#include "support/TunnelClient.h"

using namespace platform::engine;
using namespace std::chrono_literals;

namespace {

// Long enough for the kernel's notification to come through; used only where nothing may arrive.
constexpr auto quietPeriod = 300ms;

void ip(const QStringList &args)
{
    QString error;
    ASSERT_TRUE(testsupport::TestNetwork::ip(args, &error)) << error.toStdString();
}

struct Received
{
    QList<EncodableValue> events;
    QList<MethodError> errors;

    EventCallbacks callbacks()
    {
        return {[this](const EncodableValue &event) { events.append(event); },
                [this](const MethodError &error) { errors.append(error); },
                {}};
    }

    bool waitForCount(qsizetype count)
    {
        return testsupport::runUntil([&] { return events.size() >= count; }, 5s);
    }
};

class NetworkInfoChannelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Tunnels made here must not reach tests running beside this one.
        PELZU_REQUIRE_ISOLATED_NETWORK();
        QString error;
        ASSERT_TRUE(testsupport::enterOwnNetworkNamespace(&error)) << error.toStdString();
    }

    void TearDown() override
    {
        testsupport::TestNetwork::ip({QStringLiteral("link"), QStringLiteral("del"), QStringLiteral("pzvpn0")});
    }

    EventChannel appChannel() { return {&host.engine.appMessenger(), QStringLiteral("pelzu/networkInfo")}; }

    HostHarness host;
};

} // namespace

TEST_F(NetworkInfoChannelTest, TunnelUpIsTrueDownIsFalseAndNothingComesAfterCancel)
{
    ip({"tuntap", "add", "dev", "pzvpn0", "mode", "tun"});
    // A running VPN client: a tunnel without one does not count.
    const testsupport::TunnelClient client("pzvpn0", "tun");
    ASSERT_TRUE(client.attached());

    Received received;
    const EventSubscription subscription = appChannel().listen(EncodableMap{{"ignored", 1}}, received.callbacks());
    // The first event is the path as it is now: the tunnel exists but is down.
    ASSERT_TRUE(received.waitForCount(1));
    ip({"link", "set", "pzvpn0", "up"});
    ASSERT_TRUE(received.waitForCount(2));
    ip({"link", "set", "pzvpn0", "down"});
    ASSERT_TRUE(received.waitForCount(3));
    EXPECT_EQ(received.events, (QList<EncodableValue>{false, true, false}));
    EXPECT_TRUE(received.errors.isEmpty());

    subscription.cancel(EncodableValue(42));
    testsupport::runFor(quietPeriod);
    ip({"link", "set", "pzvpn0", "up"});
    ASSERT_TRUE(client.waitUntilRunning());
    testsupport::runFor(quietPeriod);
    EXPECT_EQ(received.events.size(), 3);

    // A new listen starts over with the path as it is now.
    Received again;
    const EventSubscription second = appChannel().listen({}, again.callbacks());
    ASSERT_TRUE(again.waitForCount(1));
    EXPECT_EQ(again.events, QList<EncodableValue>{true});
    second.cancel();
}
