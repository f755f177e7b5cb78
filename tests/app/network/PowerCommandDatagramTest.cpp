/*
 * Tests NetworkService::sendUdpPacket and DeviceService::sendDeviceCommand against a UdpCapture
 * bound to the power-command port. Datagrams must arrive byte for byte and in order. Each must
 * leave from its own socket, which is closed afterwards; the open descriptor count before and
 * after checks this. Broadcast destinations must be allowed, and failed sends must throw
 * UdpSendError without leaking descriptors. The last test runs the whole command path: it resolves
 * the wake address through a fake resolver and checks that the JSON body keeps the stored MAC
 * text, lists MacAddress first and carries the numeric command code.
 */
#include "services/device.service.h"
#include "services/network.service.h"
#include "types/udp-send-error.h"

#include "support/Environment.h"
#include "support/FakeHostResolver.h"
#include "support/FdCount.h"
#include "support/UdpCapture.h"
#include "support/WaitForTask.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using app::NetworkService;
using app::UdpSendError;
using testsupport::UdpCapture;
using testsupport::waitForTask;

namespace {

// A loopback address of its own, so other tests' agents on 127.0.0.1 do not interfere.
const QHostAddress agent(QStringLiteral("127.0.10.4"));

TEST(PowerCommandDatagram, ReachesTheAgentPortWhole)
{
    NetworkService network(nullptr); // datagrams need no messenger
    UdpCapture capture;
    // Bound before sending, so the datagrams have a receiver to arrive at.
    ASSERT_TRUE(capture.bind(agent, NetworkService::powerCommandPort));

    const QByteArray reboot = QByteArrayLiteral("{\"MacAddress\":\"AA:BB:CC:DD:EE:FF\",\"Command\":1}");
    const QByteArray sleep = QByteArrayLiteral("{\"MacAddress\":\"aa-bb-cc-dd-ee-ff\",\"Command\":2}");
    ASSERT_EQ(reboot.size(), 46);
    const int descriptors = testsupport::openFileDescriptorCount();
    waitForTask(network.sendUdpPacket(agent, reboot));
    waitForTask(network.sendUdpPacket(agent, sleep));
    EXPECT_EQ(testsupport::openFileDescriptorCount(), descriptors); // one socket per datagram, closed

    // A first collect can return before both datagrams arrive; one more collect gives the late one
    // a chance, and datagrams() then holds everything received.
    if (capture.collect().size() < 2)
        capture.collect();
    ASSERT_EQ(capture.datagrams().size(), 2);
    EXPECT_EQ(capture.datagrams()[0].data, reboot);
    EXPECT_EQ(capture.datagrams()[1].data, sleep);
    // Different sender ports show that each datagram left from a fresh socket.
    EXPECT_NE(capture.datagrams()[0].senderPort, capture.datagrams()[1].senderPort);
}

// Broadcast must be permitted: a scanned device's wake address is its subnet's
// directed broadcast address. Loopback's own broadcast address stands in here.
TEST(PowerCommandDatagram, GoesToABroadcastAddress)
{
    NetworkService network(nullptr); // datagrams need no messenger
    PELZU_REQUIRE_OR_SKIP(testsupport::inPrivateNetworkNamespace(),
                          "listens on every address of the port: needs a private network namespace");
    UdpCapture capture;
    ASSERT_TRUE(capture.bind(QHostAddress::AnyIPv4, NetworkService::powerCommandPort));
    const QByteArray lock = QByteArrayLiteral("{\"MacAddress\":\"AA:BB:CC:DD:EE:FF\",\"Command\":3}");
    waitForTask(network.sendUdpPacket(QHostAddress(QStringLiteral("127.255.255.255")), lock));
    bool seen = false;
    // Other traffic on this port can arrive too, so the test only looks for the lock body among
    // everything collected.
    for (const auto &datagram : capture.collect())
        seen = seen || datagram.data == lock;
    EXPECT_TRUE(seen);
}

TEST(PowerCommandDatagram, AFailedSendFailsTheCall)
{
    NetworkService network(nullptr); // datagrams need no messenger
    const int descriptors = testsupport::openFileDescriptorCount();
    try {
        // Larger than any UDP datagram can be.
        waitForTask(network.sendUdpPacket(agent, QByteArray(70000, 'x')));
        FAIL() << "an oversized datagram was reported as sent";
    } catch (const UdpSendError &error) {
        // The oversized send fails at the send step and carries a non-empty reason.
        EXPECT_EQ(error.step(), UdpSendError::Step::SendFailed);
        EXPECT_FALSE(error.reason().isEmpty());
    }
    // An IPv6 destination also fails; only the exception type is checked.
    EXPECT_THROW(waitForTask(network.sendUdpPacket(QHostAddress(QStringLiteral("::1")), "{}")), UdpSendError);
    // Both failed sends closed their sockets as well.
    EXPECT_EQ(testsupport::openFileDescriptorCount(), descriptors);
}

// The whole command: the device's wake address resolved, the datagram built
// with "MacAddress" first and sent to the agent's port.
TEST(PowerCommandDatagram, CarriesTheStoredMacTextAndTheCommandCode)
{
    // The device service gets no messenger and a network service without one, which is enough for
    // commands that only go out as UDP.
    app::DeviceService devices(nullptr, std::make_shared<NetworkService>(nullptr));
    UdpCapture capture;
    ASSERT_TRUE(capture.bind(agent, NetworkService::powerCommandPort));
    auto resolver = std::make_shared<testsupport::FakeHostResolver>();
    // Lets a wake address given as a host name resolve to the capture's address.
    resolver->add(QStringLiteral("agent.local"), {agent});
    const auto command = [&](const QString &wakeAddress, const QString &mac, app::DeviceCommand code) {
        // The wake address picks the destination; the MAC text and the command code make up the
        // body.
        const app::Device device(QStringLiteral("Desk"), wakeAddress, app::MacAddress(mac), 9, agent, 1, std::nullopt,
                                 app::DeviceNetwork{nullptr, resolver});
        waitForTask(devices.sendDeviceCommand(device, code));
    };

    command(agent.toString(), QStringLiteral("AA:BB:CC:DD:EE:FF"), app::DeviceCommand::REBOOT);
    command(QStringLiteral("agent.local"), QStringLiteral("aa-bb-cc-dd-ee-ff"), app::DeviceCommand::SLEEP);
    // A quote in the text cannot close the string and add members.
    const QString hostile = QStringLiteral("AA\",\"Command\":0,\"x\":\"\\\n");
    command(agent.toString(), hostile, app::DeviceCommand::LOCK);

    if (capture.collect().size() < 3)
        capture.collect();
    ASSERT_EQ(capture.datagrams().size(), 3);
    EXPECT_EQ(capture.datagrams()[0].data, QByteArrayLiteral("{\"MacAddress\":\"AA:BB:CC:DD:EE:FF\",\"Command\":1}"));
    EXPECT_EQ(capture.datagrams()[1].data, QByteArrayLiteral("{\"MacAddress\":\"aa-bb-cc-dd-ee-ff\",\"Command\":2}"));

    QJsonParseError error{};
    const QJsonDocument json = QJsonDocument::fromJson(capture.datagrams()[2].data, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError);
    const QJsonObject object = json.object();
    // QJsonObject::keys() returns keys sorted, so this only proves there are exactly these two
    // members; the startsWith check below proves MacAddress comes first.
    EXPECT_EQ(object.keys(), (QStringList{QStringLiteral("Command"), QStringLiteral("MacAddress")}));
    EXPECT_EQ(object.value(QStringLiteral("MacAddress")).toString(), hostile);
    // LOCK is sent as 3, next to REBOOT as 1 and SLEEP as 2 in the datagrams above.
    EXPECT_EQ(object.value(QStringLiteral("Command")).toInt(-1), 3);
    EXPECT_TRUE(capture.datagrams()[2].data.startsWith("{\"MacAddress\":"));
    // No spaces anywhere: the body is compact JSON.
    EXPECT_FALSE(capture.datagrams()[2].data.contains(' '));
}

} // namespace
