/*
 * Tests host::PingService::ping end to end. Each call gets a completion that records its call
 * count, latency, error and elapsed time in an Outcome, and the tests run the event loop until it
 * fires. They cover loopback answers for each socket kind, time-outs to silent addresses, resolver
 * failures, concurrent pings, and latency timed from the request that was answered. They also
 * cover known round-trip delays from an echo responder, time-outs that start after slow name
 * resolution, and a 10,000-host burst that must share one ICMP socket. Several tests also check
 * that the completion fires only once and that open descriptors return to their earlier count.
 */
#include "host/shared/PingService.h"
#include "platform/icmp/PingEngine.h"

#include "PingTestSupport.h"
#include "support/DelayedEchoResponder.h"
#include "support/Environment.h"
#include "support/EventLoop.h"
#include "support/FakeNameServer.h"
#include "support/FdCount.h"
#include "support/IsolatedChild.h"
#include "support/TestNetwork.h"

#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

using namespace std::chrono_literals;
using host::PingService;
using host::SimplePingAdapter;
using pingtest::Outcome;
using platform::icmp::SocketKind;

namespace {

// Polls for up to 2 s rather than comparing once, so a descriptor closed shortly after the
// completion still counts as returned.
bool fdCountReturnsTo(int before)
{
    return testsupport::runUntil([&] { return testsupport::openFileDescriptorCount() == before; }, 2s);
}

// Builds resend options: interval is the gap between repeated requests, 200 ms unless given, and
// kind picks the socket type.
SimplePingAdapter::Options quickResend(SocketKind kind = SocketKind::Automatic,
                                       std::chrono::milliseconds interval = 200ms)
{
    return SimplePingAdapter::Options{interval, kind};
}

} // namespace

class PingServiceKinds : public ::testing::TestWithParam<SocketKind>
{
};

TEST_P(PingServiceKinds, LoopbackAnswersWithALatency)
{
    REQUIRE_SOCKET_KIND(GetParam());
    const int fdsBefore = testsupport::openFileDescriptorCount();
    for (const char *host : {"127.0.0.1", "127.0.0.7", "::1", "localhost"}) {
        SCOPED_TRACE(host);
        Outcome outcome;
        // The second argument is the time-out in seconds (compare 0.6 with atMs >= 600 below);
        // requests are resent every 100 ms.
        PingService::ping(QString::fromLatin1(host), 5.0, outcome.completion(), quickResend(GetParam(), 100ms));
        EXPECT_EQ(outcome.calls, 0) << "never from inside ping()";
        ASSERT_TRUE(testsupport::runUntil([&] { return outcome.calls > 0; }, 5s));
        EXPECT_FALSE(outcome.error) << outcome.error->localizedDescription.toStdString();
        ASSERT_TRUE(outcome.latency);
        EXPECT_GE(*outcome.latency, 0.0);
        // atMs is when the completion ran, so the latency cannot exceed it, allowing 1 ms of
        // slack.
        EXPECT_LE(*outcome.latency, double(outcome.atMs) + 1.0) << "measures the request, within the call";
        // More event-loop time, to catch a second completion call if one came.
        testsupport::runFor(250ms);
        EXPECT_EQ(outcome.calls, 1);
    }
    EXPECT_TRUE(fdCountReturnsTo(fdsBefore));
}

INSTANTIATE_TEST_SUITE_P(Sockets, PingServiceKinds,
                         ::testing::Values(SocketKind::Automatic, SocketKind::Datagram, SocketKind::Raw),
                         [](const auto &param) { return std::string(pingtest::kindName(param.param)); });

TEST(PingService, SilentHostTimesOutWithThePlainPingError)
{
    PELZU_REQUIRE_ISOLATED_NETWORK();
    QString error;
    // Address 77 is never added as a host on this network, so nothing answers it.
    const auto network = testsupport::TestNetwork::create(143, false, &error);
    ASSERT_TRUE(network) << error.toStdString();
    const int fdsBefore = testsupport::openFileDescriptorCount();

    Outcome outcome;
    PingService::ping(network->address(77).toString(), 0.6, outcome.completion(), quickResend());
    ASSERT_TRUE(testsupport::runUntil([&] { return outcome.calls > 0; }, 10s));
    // A 0.6 s time-out means the completion may come no earlier than 600 ms.
    EXPECT_GE(outcome.atMs, 600) << "not before the time-out";
    EXPECT_FALSE(outcome.latency);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->domain.toStdString(), "PlainPingErrorDomain");
    // Domain, code and both texts are fixed values the caller receives for this case.
    EXPECT_EQ(outcome.error->code, -100);
    EXPECT_EQ(outcome.error->localizedDescription.toStdString(),
              "Hostname or address not reachable, or network is powered off");
    EXPECT_EQ(outcome.error->localizedFailureReason.toStdString(), "Please check the hostname or the address");
    testsupport::runFor(400ms);
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_TRUE(fdCountReturnsTo(fdsBefore));
}

TEST(PingService, UnresolvableNameFailsAtOnce)
{
    // The resolver may ask its name server: only where no real network exists.
    PELZU_REQUIRE_OR_SKIP(testsupport::inPrivateNetworkNamespace(), "needs a private network namespace");
    const int fdsBefore = testsupport::openFileDescriptorCount();
    Outcome outcome;
    // No options are passed, so the service's defaults apply.
    PingService::ping(QStringLiteral("nothing.pelzu.invalid"), 60.0, outcome.completion());
    // Well inside the 60 s: the resolver's error, not the time-out.
    ASSERT_TRUE(testsupport::runUntil([&] { return outcome.calls > 0; }, 10s));
    ASSERT_TRUE(outcome.error);
    EXPECT_FALSE(outcome.error->isTimeout());
    // The error carries the resolver's netdb domain, not the plain-ping one.
    EXPECT_EQ(outcome.error->domain.toStdString(), platform::icmp::SimplePingError::netDbDomain);
    EXPECT_FALSE(outcome.error->localizedDescription.isEmpty());
    EXPECT_FALSE(outcome.latency);
    testsupport::runFor(100ms);
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_TRUE(fdCountReturnsTo(fdsBefore));
}

TEST(PingService, ConcurrentPingsDoNotDisturbEachOther)
{
    PELZU_REQUIRE_ISOLATED_NETWORK();
    QString error;
    const auto network = testsupport::TestNetwork::create(144, false, &error);
    ASSERT_TRUE(network) << error.toStdString();

    std::array<Outcome, 16> loopback;
    Outcome ipv6;
    std::array<Outcome, 2> silent;
    for (std::size_t i = 0; i < loopback.size(); ++i)
        PingService::ping(QStringLiteral("127.0.0.%1").arg(i + 1), 5.0, loopback[i].completion(), quickResend());
    PingService::ping(QStringLiteral("::1"), 5.0, ipv6.completion(), quickResend());
    for (std::size_t i = 0; i < silent.size(); ++i)
        PingService::ping(network->address(int(77 + i)).toString(), 0.5, silent[i].completion(), quickResend());

    // The silent pings finish last, at 0.5 s; the extra 300 ms then catches any second call to any
    // Outcome.
    ASSERT_TRUE(testsupport::runUntil(
        [&] { return std::all_of(silent.begin(), silent.end(), [](const Outcome &o) { return o.calls > 0; }); }, 10s));
    testsupport::runFor(300ms);
    for (const Outcome &o : loopback) {
        EXPECT_EQ(o.calls, 1);
        EXPECT_TRUE(o.latency);
        EXPECT_FALSE(o.error);
    }
    EXPECT_EQ(ipv6.calls, 1);
    EXPECT_TRUE(ipv6.latency);
    for (const Outcome &o : silent) {
        EXPECT_EQ(o.calls, 1);
        ASSERT_TRUE(o.error);
        EXPECT_TRUE(o.error->isTimeout());
        EXPECT_GE(o.atMs, 500);
    }
}

TEST(PingService, ReplyToALaterRequestMeasuresThatRequest)
{
    PELZU_REQUIRE_ISOLATED_NETWORK();
    QString error;
    const auto network = testsupport::TestNetwork::create(146, false, &error);
    ASSERT_TRUE(network) << error.toStdString();
    // The latency must stay below this interval, which shows it was timed from the resent request.
    constexpr auto interval = 300ms;

    Outcome outcome;
    PingService::ping(network->address(78).toString(), 5.0, outcome.completion(),
                      quickResend(SocketKind::Automatic, interval));
    // The first request goes to a silent address; then the address starts answering.
    testsupport::runFor(100ms);
    ASSERT_EQ(outcome.calls, 0);
    ASSERT_TRUE(network->addHost(78, &error)) << error.toStdString();

    ASSERT_TRUE(testsupport::runUntil([&] { return outcome.calls > 0; }, 5s));
    ASSERT_TRUE(outcome.latency) << outcome.error->localizedDescription.toStdString();
    // Example: answered at about 300 ms with a latency of a few ms, not about 300 ms as timing
    // from the first request would give.
    EXPECT_GE(outcome.atMs, interval.count()) << "answered after a restart";
    EXPECT_LT(*outcome.latency, double(interval.count())) << "timed from the request that was answered";
}

// --- Answers after a known delay, from a responder in an isolated child. ---

TEST(PingService, LatencyIsTheRoundTripInMilliseconds)
{
    PELZU_REQUIRE_ISOLATED_NETWORK();
    const auto run = testsupport::runInIsolatedChild(QStringLiteral("PingServiceChild.DelayedAnswers"));
    EXPECT_TRUE(run.passed()) << run.output.toStdString();
}

TEST(PingServiceChild, DelayedAnswers)
{
    // Above the delay by the responder's and the kernel's own time only; the
    // margin allows for a loaded machine, far below any error of unit or clock.
    constexpr double margin = 60.0;
    for (const auto delay : {80ms, 300ms}) {
        QString error;
        // One responder per delay answers both socket kinds in turn.
        const auto responder = testsupport::DelayedEchoResponder::start(delay, &error);
        ASSERT_TRUE(responder) << error.toStdString();
        for (const SocketKind kind : {SocketKind::Datagram, SocketKind::Raw}) {
            SCOPED_TRACE(std::to_string(delay.count()) + " ms, " + pingtest::kindName(kind));
            const int answeredBefore = responder->answered();
            Outcome outcome;
            // A 5 s resend interval means no second request is sent, so the one answered is the
            // first.
            PingService::ping(QStringLiteral("127.0.0.1"), 5.0, outcome.completion(), quickResend(kind, 5s));
            ASSERT_TRUE(testsupport::runUntil([&] { return outcome.calls > 0; }, 5s));
            ASSERT_TRUE(outcome.latency) << outcome.error->localizedDescription.toStdString();
            // Exactly one more answer shows the responder replied rather than the kernel's own
            // echo.
            EXPECT_EQ(responder->answered(), answeredBefore + 1) << "answered by the responder, not the kernel";
            // In the XML report, for a look at the figures.
            ::testing::Test::RecordProperty(std::to_string(delay.count()) + "ms_" + pingtest::kindName(kind),
                                            std::to_string(*outcome.latency));
            EXPECT_GE(*outcome.latency, double(delay.count()));
            EXPECT_LT(*outcome.latency, double(delay.count()) + margin);
        }
    }
}

// --- Name resolution through a fake name server, in an isolated child. ---

TEST(PingService, TimeOutCountsFromTheEndOfNameResolution)
{
    PELZU_REQUIRE_ISOLATED_NETWORK();
    const auto run =
        testsupport::runInIsolatedChildWithLocalNameServer(QStringLiteral("PingServiceChild.SlowResolution"));
    EXPECT_TRUE(run.passed()) << run.output.toStdString();
}

TEST(PingServiceChild, SlowResolution)
{
    QString error;
    const auto network = testsupport::TestNetwork::create(145, false, &error);
    ASSERT_TRUE(network) << error.toStdString();
    testsupport::FakeNameServer nameServer;
    ASSERT_TRUE(nameServer.listen(QHostAddress(QStringLiteral("127.0.0.53"))));
    const QString name = QStringLiteral("slow.pelzu.invalid");
    // The name resolves only after 400 ms, to an address that nothing answers.
    nameServer.addAddress(name, network->address(77), 400ms);

    Outcome outcome;
    // A 0.3 s time-out: counted from the start of the call, it would end before resolution does.
    PingService::ping(name, 0.3, outcome.completion());
    ASSERT_TRUE(testsupport::runUntil([&] { return outcome.calls > 0; }, 10s));
    ASSERT_TRUE(outcome.error);
    EXPECT_TRUE(outcome.error->isTimeout()) << outcome.error->localizedDescription.toStdString();
    EXPECT_GE(outcome.atMs, 700) << "400 ms resolving, then the 300 ms time-out";
    // At least one query shows the lookup went through the fake server.
    EXPECT_GE(nameServer.queryCount(name), 1);
}

// --- A burst of pings to silent hosts, on a network of its own in an isolated child. ---

TEST(PingService, ABurstOfSilentPingsTimesOutOverOneSocket)
{
    PELZU_REQUIRE_ISOLATED_NETWORK();
    const auto run = testsupport::runInIsolatedChild(QStringLiteral("PingServiceChild.SilentBurst"));
    EXPECT_TRUE(run.passed()) << run.output.toStdString();
}

TEST(PingServiceChild, SilentBurst)
{
    // 10.214.0.0/16 goes out through a veth pair to a gateway that is not there (a
    // fixed neighbour entry, so nothing waits for ARP): requests leave, nothing
    // ever answers, and the whole range needs that one neighbour entry.
    const QStringList setup[] = {
        QStringList{"link", "add", "pelzu-silent", "type", "veth", "peer", "name", "pelzu-gateway"},
        QStringList{"addr", "add", "10.215.0.1/30", "dev", "pelzu-silent"},
        QStringList{"neigh", "add", "10.215.0.2", "lladdr", "02:00:00:00:02:02", "dev", "pelzu-silent", "nud",
                    "permanent"},
        QStringList{"link", "set", "pelzu-silent", "up"},
        QStringList{"link", "set", "pelzu-gateway", "up"},
        QStringList{"route", "add", "10.214.0.0/16", "via", "10.215.0.2", "dev", "pelzu-silent"},
    };
    for (const QStringList &arguments : setup) {
        QString error;
        ASSERT_TRUE(testsupport::TestNetwork::ip(arguments, &error)) << error.toStdString();
    }

    // Each host in the burst gets exactly one completion, all through the shared engine.
    constexpr int count = 10000;
    constexpr double timeout = 1.0;
    const int fdsBefore = testsupport::openFileDescriptorCount();
    // Engine statistics are cumulative, so the checks below compare differences.
    const platform::icmp::PingEngine::Statistics before = platform::icmp::PingEngine::shared().statistics();
    std::vector<Outcome> outcomes(count);
    for (int i = 0; i < count; ++i) {
        const QString host = QStringLiteral("10.214.%1.%2").arg(i / 200).arg(i % 200 + 1);
        // Resent twice before the time-out, so the burst restarts every ping too.
        PingService::ping(host, timeout, outcomes[std::size_t(i)].completion(),
                          quickResend(SocketKind::Automatic, 400ms));
    }
    // Tracks the highest descriptor count seen while polling, to catch sockets open only during
    // the burst.
    int mostFds = testsupport::openFileDescriptorCount();
    ASSERT_TRUE(testsupport::runUntil(
        [&] {
            mostFds = std::max(mostFds, testsupport::openFileDescriptorCount());
            return std::all_of(outcomes.begin(), outcomes.end(), [](const Outcome &o) { return o.calls > 0; });
        },
        60s));
    testsupport::runFor(200ms);

    // At most one extra descriptor at any sample, shared by all 10,000 pings.
    EXPECT_LE(mostFds - fdsBefore, 1) << "one ICMP socket for all of them";
    int early = 0;
    for (const Outcome &o : outcomes) {
        ASSERT_EQ(o.calls, 1);
        ASSERT_TRUE(o.error);
        ASSERT_TRUE(o.error->isTimeout()) << o.error->localizedDescription.toStdString();
        EXPECT_FALSE(o.latency);
        // Counts completions that came before the 1000 ms time-out.
        early += o.atMs < qint64(timeout * 1000) ? 1 : 0;
    }
    EXPECT_EQ(early, 0) << "none before its time-out";
    const platform::icmp::PingEngine::Statistics &after = platform::icmp::PingEngine::shared().statistics();
    // On a loaded machine a few percent of the requests reach their time-out before
    // their first resend goes out (19,094 sends of 20,000 seen once), so this
    // asks for resends during the burst, not one for every request.
    EXPECT_GT(after.sent - before.sent, quint64(count)) << "requests are resent at 400 ms during the burst";
    // Neither the first sends nor the resends may fail.
    EXPECT_EQ(after.sendFailures, before.sendFailures);
    // No request may stay registered in the shared engine once every completion has run.
    EXPECT_EQ(platform::icmp::PingEngine::shared().requestsInFlight(), 0u);
    EXPECT_TRUE(fdCountReturnsTo(fdsBefore));
}
