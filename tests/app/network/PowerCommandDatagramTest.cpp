#include "services/network.service.h"
#include "types/udp-send-error.h"

#include "support/Environment.h"
#include "support/FdCount.h"
#include "support/UdpCapture.h"
#include "support/WaitForTask.h"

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
    UdpCapture capture;
    ASSERT_TRUE(capture.bind(agent, NetworkService::powerCommandPort));

    const QByteArray reboot = QByteArrayLiteral("{\"MacAddress\":\"AA:BB:CC:DD:EE:FF\",\"Command\":1}");
    const QByteArray sleep = QByteArrayLiteral("{\"MacAddress\":\"aa-bb-cc-dd-ee-ff\",\"Command\":2}");
    ASSERT_EQ(reboot.size(), 46);
    const int descriptors = testsupport::openFileDescriptorCount();
    waitForTask(NetworkService::instance().sendUdpPacket(agent, reboot));
    waitForTask(NetworkService::instance().sendUdpPacket(agent, sleep));
    EXPECT_EQ(testsupport::openFileDescriptorCount(), descriptors); // one socket per datagram, closed

    if (capture.collect().size() < 2)
        capture.collect();
    ASSERT_EQ(capture.datagrams().size(), 2);
    EXPECT_EQ(capture.datagrams()[0].data, reboot);
    EXPECT_EQ(capture.datagrams()[1].data, sleep);
    EXPECT_NE(capture.datagrams()[0].senderPort, capture.datagrams()[1].senderPort);
}

// Broadcast must be permitted: a scanned device's wake address is its subnet's
// directed broadcast address. Loopback's own broadcast address stands in here.
TEST(PowerCommandDatagram, GoesToABroadcastAddress)
{
    PELZU_REQUIRE_OR_SKIP(testsupport::inPrivateNetworkNamespace(),
                          "listens on every address of the port: needs a private network namespace");
    UdpCapture capture;
    ASSERT_TRUE(capture.bind(QHostAddress::AnyIPv4, NetworkService::powerCommandPort));
    const QByteArray lock = QByteArrayLiteral("{\"MacAddress\":\"AA:BB:CC:DD:EE:FF\",\"Command\":3}");
    waitForTask(NetworkService::instance().sendUdpPacket(QHostAddress(QStringLiteral("127.255.255.255")), lock));
    bool seen = false;
    for (const auto &datagram : capture.collect())
        seen = seen || datagram.data == lock;
    EXPECT_TRUE(seen);
}

TEST(PowerCommandDatagram, AFailedSendFailsTheCall)
{
    const int descriptors = testsupport::openFileDescriptorCount();
    try {
        // Larger than any UDP datagram can be.
        waitForTask(NetworkService::instance().sendUdpPacket(agent, QByteArray(70000, 'x')));
        FAIL() << "an oversized datagram was reported as sent";
    } catch (const UdpSendError &error) {
        EXPECT_EQ(error.step(), UdpSendError::Step::SendFailed);
        EXPECT_FALSE(error.reason().isEmpty());
    }
    EXPECT_THROW(waitForTask(NetworkService::instance().sendUdpPacket(QHostAddress(QStringLiteral("::1")), "{}")),
                 UdpSendError);
    EXPECT_EQ(testsupport::openFileDescriptorCount(), descriptors);
}

} // namespace
