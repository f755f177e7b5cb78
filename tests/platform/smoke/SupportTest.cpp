/*
 * Checks the test helpers on their own: runUntil keeps processing events until its condition holds
 * or the time runs out, and UdpCapture receives datagrams sent to a broadcast address inside a
 * TestNetwork. The capture test is skipped unless an isolated network is available, and it waits
 * through runUntil so that both broadcasts can arrive.
 */
#include "support/Environment.h"
#include "support/EventLoop.h"
#include "support/TestNetwork.h"
#include "support/UdpCapture.h"

#include <QTimer>
#include <QUdpSocket>

using namespace std::chrono_literals;

TEST(TestSupport, RunUntilStopsWhenConditionHolds)
{
    // The condition becomes true only when the 20 ms timer fires, so a true result means runUntil
    // kept dispatching events while it waited.
    bool fired = false;
    QObject context;
    QTimer::singleShot(20, &context, [&] { fired = true; });
    EXPECT_TRUE(testsupport::runUntil([&] { return fired; }, 2s));
    // A condition that never holds must make runUntil report failure once the 50 ms limit has
    // passed.
    EXPECT_FALSE(testsupport::runUntil([] { return false; }, 50ms));
}

TEST(TestSupport, CapturesBroadcastInsideTestNetwork)
{
    PELZU_REQUIRE_ISOLATED_NETWORK();
    QString error;
    // The error text is filled only when creation fails; the assertion below prints it.
    auto network = testsupport::TestNetwork::create(250, true, &error);
    ASSERT_TRUE(network) << error.toStdString();

    testsupport::UdpCapture capture;
    ASSERT_TRUE(capture.bind(QHostAddress::AnyIPv4));
    QUdpSocket sender;
    // writeDatagram returns the number of bytes sent, so 8 is the full length of "directed" and 7
    // the length of "limited".
    ASSERT_EQ(sender.writeDatagram("directed", network->broadcastAddress(), capture.port()), 8);
    // QHostAddress::Broadcast is the limited broadcast address, in contrast to the network's own
    // directed broadcast address above.
    ASSERT_EQ(sender.writeDatagram("limited", QHostAddress::Broadcast, capture.port()), 7);
    // The wait succeeds only once both datagrams are collected; the assertions below also check
    // that they are kept in the order they were sent.
    testsupport::runUntil([&] { return capture.collect(100).size() >= 2; }, 3s);
    ASSERT_EQ(capture.datagrams().size(), 2);
    EXPECT_EQ(capture.datagrams()[0].data, "directed");
    EXPECT_EQ(capture.datagrams()[1].data, "limited");
}
