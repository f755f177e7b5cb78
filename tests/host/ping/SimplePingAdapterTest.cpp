/*
 * Tests SimplePingAdapter once for each socket kind the host allows. A silent address on an
 * isolated test network must get one request per interval until the time-out and then exactly one
 * failure. A loopback reply must end the ping with no later send or report. stop() must end it
 * without any report. Each adapter reports to a Recorder delegate, and the count of open
 * descriptors must return to where it started.
 */
#include "host/shared/SimplePingAdapter.h"

#include "PingTestSupport.h"
#include "support/Environment.h"
#include "support/EventLoop.h"
#include "support/FdCount.h"
#include "support/TestNetwork.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using host::SimplePingAdapter;
using pingtest::Recorder;
using platform::icmp::SocketKind;

namespace {

// Polls instead of checking once, giving the adapter up to two seconds to close its sockets.
bool fdCountReturnsTo(int before)
{
    return testsupport::runUntil([&] { return testsupport::openFileDescriptorCount() == before; }, 2s);
}

std::shared_ptr<SimplePingAdapter> makeAdapter(const std::shared_ptr<Recorder> &recorder,
                                               std::chrono::milliseconds interval, SocketKind kind)
{
    auto adapter = std::make_shared<SimplePingAdapter>(SimplePingAdapter::Options{interval, kind});
    adapter->setDelegate(recorder);
    return adapter;
}

} // namespace

class AdapterKinds : public ::testing::TestWithParam<SocketKind>
{
};

TEST_P(AdapterKinds, SilentHostGetsARequestEveryIntervalUntilTheTimeOut)
{
    REQUIRE_SOCKET_KIND(GetParam());
    PELZU_REQUIRE_ISOLATED_NETWORK();
    QString error;
    const auto network = testsupport::TestNetwork::create(141, false, &error);
    ASSERT_TRUE(network) << error.toStdString();
    // Host 77 on the test network is expected to stay silent, so no request is ever answered.
    const QString silent = network->address(77).toString();
    const int fdsBefore = testsupport::openFileDescriptorCount();

    struct Case
    {
        double timeout;
        std::chrono::milliseconds interval;
        qsizetype minSends;
        qsizetype maxSends;
    };
    // The second case expects only the first send. It holds only while the default interval is
    // longer than half a second.
    const Case cases[] = {
        {1.0, 300ms, 3, 4}, // requests at 0, 300, 600, 900 ms
        {0.5, SimplePingAdapter::defaultIntervalTimeout, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.timeout);
        const auto recorder = std::make_shared<Recorder>();
        const auto adapter = makeAdapter(recorder, c.interval, GetParam());
        adapter->start(silent, c.timeout);
        ASSERT_TRUE(testsupport::runUntil([&] { return recorder->failure.has_value(); }, 10s));

        // The time-out is in seconds: 1.0 gives 1000 ms and 0.5 gives 500 ms.
        EXPECT_GE(recorder->failedAtMs, qint64(c.timeout * 1000)) << "not before the time-out";
        EXPECT_TRUE(recorder->failure->isTimeout());
        EXPECT_EQ(recorder->failure->domain.toStdString(), "PlainPingErrorDomain");
        EXPECT_EQ(recorder->failure->code, -100);
        EXPECT_EQ(recorder->failure->localizedDescription.toStdString(),
                  "Hostname or address not reachable, or network is powered off");
        EXPECT_EQ(recorder->failure->localizedFailureReason.toStdString(), "Please check the hostname or the address");
        EXPECT_EQ(recorder->responses, 0);
        // Fewer would mean no resend, more a resend before its interval.
        EXPECT_GE(recorder->sentAtMs.size(), c.minSends);
        EXPECT_LE(recorder->sentAtMs.size(), c.maxSends);

        // Over: no more requests, no second report.
        const auto sends = recorder->sentAtMs.size();
        // Waits one interval plus 100 ms, at most 500 ms: 400 ms for the 300 ms case. That is long
        // enough for one stray resend to appear.
        testsupport::runFor(std::min<std::chrono::milliseconds>(c.interval + 100ms, 500ms));
        EXPECT_EQ(recorder->sentAtMs.size(), sends);
        EXPECT_EQ(recorder->failures, 1);
    }
    EXPECT_TRUE(fdCountReturnsTo(fdsBefore));
}

TEST_P(AdapterKinds, ReplyEndsThePing)
{
    REQUIRE_SOCKET_KIND(GetParam());
    const auto recorder = std::make_shared<Recorder>();
    const auto adapter = makeAdapter(recorder, 100ms, GetParam());
    adapter->start(QStringLiteral("127.0.0.1"), 60.0);
    // Also stops on a failure, so the next check reports it instead of the wait running out.
    ASSERT_TRUE(testsupport::runUntil([&] { return recorder->responses > 0 || recorder->failure; }, 5s));
    EXPECT_FALSE(recorder->failure);
    // Neither timer is left: no restart, no time-out.
    testsupport::runFor(350ms);
    EXPECT_EQ(recorder->sentAtMs.size(), 1);
    EXPECT_EQ(recorder->responses, 1);
    EXPECT_EQ(recorder->failures, 0);
}

// Names each instance "automatic", "datagram" or "raw".
INSTANTIATE_TEST_SUITE_P(Sockets, AdapterKinds,
                         ::testing::Values(SocketKind::Automatic, SocketKind::Datagram, SocketKind::Raw),
                         [](const auto &param) { return std::string(pingtest::kindName(param.param)); });

TEST(SimplePingAdapter, StopEndsThePingWithoutAReport)
{
    PELZU_REQUIRE_ISOLATED_NETWORK();
    QString error;
    const auto network = testsupport::TestNetwork::create(142, false, &error);
    ASSERT_TRUE(network) << error.toStdString();
    const int fdsBefore = testsupport::openFileDescriptorCount();

    const auto recorder = std::make_shared<Recorder>();
    const auto adapter = makeAdapter(recorder, 100ms, SocketKind::Automatic);
    // The time-out is 0.3 s, and the 600 ms wait after stop() covers it twice over. A missing
    // failure therefore shows that stop() cancelled the time-out.
    adapter->start(network->address(77).toString(), 0.3);
    ASSERT_TRUE(testsupport::runUntil([&] { return !recorder->sentAtMs.isEmpty(); }, 5s));
    adapter->stop();
    testsupport::runFor(600ms);
    EXPECT_EQ(recorder->sentAtMs.size(), 1);
    EXPECT_EQ(recorder->failures, 0);
    EXPECT_TRUE(fdCountReturnsTo(fdsBefore));
}
