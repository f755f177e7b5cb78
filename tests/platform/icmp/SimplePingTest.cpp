/*
 * Tests the SimplePing client, which resolves a host, opens an ICMP socket of the chosen kind and
 * reports through a SimplePingDelegate. Each test makes a Recorder the delegate, calls start(),
 * and runs the event loop until the expected reports arrive. Hooks on the Recorder send pings,
 * stop the client or delete it from inside its own callbacks. Clients share PingEngine::shared(),
 * so statistics are read as differences from a snapshot. Tests that need changed settings, such as
 * refused datagram sockets or a slow name server, rerun a SimplePingChild test in an isolated
 * child.
 */
#include "platform/icmp/SimplePing.h"

#include "support/Environment.h"
#include "support/EventLoop.h"
#include "support/FakeNameServer.h"
#include "support/FdCount.h"
#include "support/IsolatedChild.h"

#include <QElapsedTimer>
#include <QTemporaryFile>
#include <QtEndian>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <vector>

using namespace std::chrono_literals;
using platform::icmp::PingEngine;
using platform::icmp::SimplePing;
using platform::icmp::SimplePingDelegate;
using platform::icmp::SimplePingError;
using platform::icmp::SocketKind;

namespace {

// Records every report; optional hooks act on them.
struct Recorder final : SimplePingDelegate
{
    // Address from the start report; stays empty when the client fails before starting.
    std::optional<QHostAddress> started;
    std::optional<SimplePingError> failed;
    QList<quint16> sent;
    QList<quint16> replies;
    QList<QByteArray> replyPackets;
    QList<std::chrono::nanoseconds> roundTrips;
    int unexpected = 0;
    // Counts every report except unexpected packets, which have their own counter.
    int calls = 0;
    // Each hook runs after its report is recorded, so it sees the new state; it gets the client
    // and may send, stop or delete it.
    std::function<void(SimplePing &)> onStart;
    std::function<void(SimplePing &)> onReply;
    std::function<void(SimplePing &)> onFail;

    void simplePingDidStart(SimplePing &pinger, const QHostAddress &address) override
    {
        ++calls;
        started = address;
        if (onStart)
            onStart(pinger);
    }
    void simplePingDidFail(SimplePing &pinger, const SimplePingError &error) override
    {
        ++calls;
        failed = error;
        if (onFail)
            onFail(pinger);
    }
    void simplePingDidSendPacket(SimplePing &, const QByteArray &, quint16 sequenceNumber) override
    {
        ++calls;
        sent << sequenceNumber;
    }
    void simplePingDidReceivePingResponsePacket(SimplePing &pinger, const QByteArray &packet, quint16 sequenceNumber,
                                                std::chrono::nanoseconds roundTripTime) override
    {
        ++calls;
        roundTrips << roundTripTime;
        replies << sequenceNumber;
        replyPackets << packet;
        if (onReply)
            onReply(pinger);
    }
    void simplePingDidFailToSendPacket(SimplePing &, const QByteArray &, quint16, const SimplePingError &) override
    {
        ++calls;
    }
    // Not counted in calls; tests check this counter separately.
    void simplePingDidReceiveUnexpectedPacket(SimplePing &, const QByteArray &) override { ++unexpected; }
};

// Opens a socket of the kind and closes it at once; false means the kind is refused here.
bool socketKindAvailable(SocketKind kind, int family = AF_INET)
{
    const int type = kind == SocketKind::Raw ? int(SOCK_RAW) : int(SOCK_DGRAM);
    const int socket = ::socket(family, type, family == AF_INET ? int(IPPROTO_ICMP) : int(IPPROTO_ICMPV6));
    if (socket < 0)
        return false;
    ::close(socket);
    return true;
}

const char *kindName(SocketKind kind)
{
    switch (kind) {
    case SocketKind::Automatic:
        return "automatic";
    case SocketKind::Datagram:
        return "datagram";
    case SocketKind::Raw:
        return "raw";
    }
    // Reached only for a value outside the three enumerators.
    return "?";
}

#define REQUIRE_SOCKET_KIND(kind)                                                                                      \
    PELZU_REQUIRE_OR_SKIP(socketKindAvailable(kind),                                                                   \
                          std::string(kindName(kind)) + " ICMP sockets not allowed (run through scripts/test)")

// The open descriptors settle back to `before` once everything is closed.
bool fdCountReturnsTo(int before)
{
    // Polls the count for up to two seconds rather than reading it once.
    return testsupport::runUntil([&] { return testsupport::openFileDescriptorCount() == before; }, 2s);
}

} // namespace

class SimplePingKinds : public ::testing::TestWithParam<SocketKind>
{
};

TEST_P(SimplePingKinds, LoopbackAnswersEachFamily)
{
    REQUIRE_SOCKET_KIND(GetParam());
    const int fdsBefore = testsupport::openFileDescriptorCount();
    for (const char *host : {"127.0.0.1", "127.0.0.9", "::1", "localhost"}) {
        SCOPED_TRACE(host);
        Recorder recorder;
        recorder.onStart = [](SimplePing &pinger) { pinger.sendPing(); };
        SimplePing pinger(QString::fromLatin1(host));
        pinger.setSocketKind(GetParam());
        pinger.setDelegate(&recorder);
        QElapsedTimer clock;
        clock.start();
        pinger.start();
        // Checked right after start() returns, so even a numeric address's start report must come
        // later, from the event loop.
        EXPECT_EQ(recorder.calls, 0) << "nothing is reported from inside start()";
        ASSERT_TRUE(testsupport::runUntil([&] { return !recorder.replies.isEmpty() || recorder.failed; }, 5s));
        const qint64 elapsedNs = clock.nsecsElapsed();
        ASSERT_FALSE(recorder.failed) << recorder.failed->description.toStdString();
        ASSERT_TRUE(recorder.started);
        EXPECT_TRUE(recorder.started->isLoopback());
        EXPECT_EQ(pinger.hostAddress(), recorder.started);
        EXPECT_EQ(pinger.openSocketKind(), GetParam());
        EXPECT_EQ(recorder.sent, QList<quint16>{0});
        EXPECT_EQ(recorder.replies, QList<quint16>{0});
        ASSERT_EQ(recorder.roundTrips.size(), 1);
        EXPECT_GT(recorder.roundTrips[0].count(), 0);
        // The round trip must fit inside the wall-clock time from before start() until the reply
        // arrived.
        EXPECT_LT(recorder.roundTrips[0].count(), elapsedNs) << "within the wait for the reply";
        // Bytes 4-5 of the echo message carry the identifier, big-endian.
        EXPECT_EQ(qFromBigEndian<quint16>(recorder.replyPackets[0].constData() + 4), pinger.identifier());
        // One ping went out with sequence 0, so the next number is 1.
        EXPECT_EQ(pinger.nextSequenceNumber(), 1);
    }
    EXPECT_TRUE(fdCountReturnsTo(fdsBefore));
}

// Only the latest timedRequests requests stay in flight: replies to the ones
// sent before them are dropped, the rest are timed.
TEST_P(SimplePingKinds, RepliesAreTimedForTheLatestRequestsOnly)
{
    REQUIRE_SOCKET_KIND(GetParam());
    // Six more than the client keeps timed, so replies to the first six must be dropped.
    constexpr int burst = int(SimplePing::timedRequests) + 6;
    Recorder recorder;
    recorder.onStart = [](SimplePing &pinger) {
        for (int i = 0; i < burst; ++i)
            pinger.sendPing(); // no reply is read before the last is sent
    };
    SimplePing pinger(QStringLiteral("127.0.0.1"));
    pinger.setSocketKind(GetParam());
    pinger.setDelegate(&recorder);
    // The engine is shared by every client in the process, so only the change from this snapshot
    // is counted.
    const PingEngine::Statistics before = PingEngine::shared().statistics();
    pinger.start();
    const auto arrived = [&] {
        const PingEngine::Statistics &now = PingEngine::shared().statistics();
        // Each reply is either reported or dropped, so this sum reaching burst means every reply
        // has arrived.
        return (now.replies - before.replies) + (now.dropped - before.dropped);
    };
    ASSERT_TRUE(testsupport::runUntil([&] { return arrived() >= quint64(burst) || recorder.failed; }, 5s));
    ASSERT_FALSE(recorder.failed);
    ASSERT_EQ(recorder.sent.size(), burst);
    QList<quint16> expected;
    // Of sequences 0..burst-1, only the last timedRequests are expected, starting at burst -
    // timedRequests, which is 6; replies to 0..5 count as dropped.
    for (int sequence = burst - int(SimplePing::timedRequests); sequence < burst; ++sequence)
        expected << quint16(sequence);
    EXPECT_EQ(recorder.replies, expected);
    EXPECT_EQ(PingEngine::shared().statistics().dropped - before.dropped, quint64(burst) - SimplePing::timedRequests);
    EXPECT_EQ(recorder.unexpected, 0);
}

TEST_P(SimplePingKinds, ConcurrentClientsTakeOnlyTheirOwnReplies)
{
    REQUIRE_SOCKET_KIND(GetParam());
    Recorder first;
    Recorder second;
    SimplePing firstPinger(QStringLiteral("127.0.0.1"));
    SimplePing secondPinger(QStringLiteral("127.0.0.1"));
    for (auto [pinger, recorder] : {std::pair{&firstPinger, &first}, std::pair{&secondPinger, &second}}) {
        pinger->setSocketKind(GetParam());
        pinger->setDelegate(recorder);
        pinger->start();
    }
    // Both sockets open before any request goes out.
    ASSERT_TRUE(testsupport::runUntil([&] { return first.started && second.started; }, 5s));
    for (int i = 0; i < 3; ++i)
        firstPinger.sendPing();
    secondPinger.sendPing();
    ASSERT_TRUE(testsupport::runUntil([&] { return first.replies.size() >= 3 && !second.replies.isEmpty(); }, 5s));
    // Extra time so that a reply delivered to the wrong client would be seen.
    testsupport::runFor(100ms);
    EXPECT_EQ(first.replies, (QList<quint16>{0, 1, 2}));
    // Each client numbers its own requests from 0, so the second's only reply reads 0 although the
    // first's request 0 also went out on the same socket.
    EXPECT_EQ(second.replies, QList<quint16>{0});
    // One socket for both: the replies were told apart by their sequence numbers.
    EXPECT_EQ(firstPinger.identifier(), secondPinger.identifier());
    EXPECT_EQ(firstPinger.openSocketKind(), GetParam());
}

TEST_P(SimplePingKinds, NothingIsReportedAfterStop)
{
    REQUIRE_SOCKET_KIND(GetParam());
    const int fdsBefore = testsupport::openFileDescriptorCount();
    {
        // Stopped while resolving, a numeric address and a name.
        Recorder numeric;
        Recorder named;
        SimplePing numericPinger(QStringLiteral("127.0.0.1"));
        SimplePing namedPinger(QStringLiteral("localhost"));
        for (auto [pinger, recorder] : {std::pair{&numericPinger, &numeric}, std::pair{&namedPinger, &named}}) {
            pinger->setSocketKind(GetParam());
            pinger->setDelegate(recorder);
            pinger->start();
            // Stopped right after start(), before the event loop has run.
            pinger->stop();
        }
        // Stopped with a reply on its way.
        Recorder sending;
        sending.onStart = [](SimplePing &pinger) {
            pinger.sendPing();
            // Stopped from inside the start report, after one ping has gone out.
            pinger.stop();
        };
        SimplePing sendingPinger(QStringLiteral("127.0.0.1"));
        sendingPinger.setSocketKind(GetParam());
        sendingPinger.setDelegate(&sending);
        sendingPinger.start();

        testsupport::runFor(300ms);
        EXPECT_EQ(numeric.calls, 0);
        EXPECT_EQ(named.calls, 0);
        EXPECT_EQ(sending.sent, QList<quint16>{0});
        EXPECT_TRUE(sending.replies.isEmpty());
        // No socket kind is reported once stopped.
        EXPECT_FALSE(sendingPinger.openSocketKind());
        sendingPinger.sendPing(); // ignored once stopped
        // The two calls are the start report and the send report from the hook; the sendPing above
        // added none.
        EXPECT_EQ(sending.calls, 2);
        EXPECT_TRUE(fdCountReturnsTo(fdsBefore));
    }
}

// Numeric addresses started together are answered together, from the event
// loop: each client once, in the order started, none that was stopped meanwhile,
// and a client started from inside an answer only after that answer returns.
TEST_P(SimplePingKinds, NumericAddressesStartedTogetherAreAnsweredFromTheLoop)
{
    REQUIRE_SOCKET_KIND(GetParam());
    constexpr int count = 5;
    std::vector<Recorder> recorders(count);
    std::vector<std::unique_ptr<SimplePing>> pingers;
    QList<int> startOrder;
    Recorder late;
    SimplePing latePinger(QStringLiteral("127.0.0.3"));
    latePinger.setSocketKind(GetParam());
    latePinger.setDelegate(&late);
    for (int i = 0; i < count; ++i) {
        pingers.push_back(std::make_unique<SimplePing>(QStringLiteral("127.0.0.%1").arg(i + 1)));
        pingers.back()->setSocketKind(GetParam());
        pingers.back()->setDelegate(&recorders[std::size_t(i)]);
        // Each start report appends its index; client 0's hook is replaced just below.
        recorders[std::size_t(i)].onStart = [&startOrder, i](SimplePing &) { startOrder << i; };
    }
    recorders[0].onStart = [&](SimplePing &) {
        startOrder << 0;
        // Starts another client while a start report is being delivered.
        latePinger.start();
        EXPECT_EQ(late.calls, 0) << "nothing is reported from inside start(), even from inside an answer";
    };
    for (const auto &pinger : pingers)
        pinger->start();
    // Stopped before the loop runs, so client 2 must never report.
    pingers[2]->stop();
    for (const Recorder &recorder : recorders)
        EXPECT_EQ(recorder.calls, 0) << "nothing is reported from inside start()";

    // late is started from inside client 0's report, so waiting for its report covers the others.
    ASSERT_TRUE(testsupport::runUntil([&] { return late.started.has_value(); }));
    testsupport::runFor(50ms);
    // Clients report in the order they were started, without 2.
    EXPECT_EQ(startOrder, (QList<int>{0, 1, 3, 4}));
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(recorders[std::size_t(i)].calls, i == 2 ? 0 : 1);
        if (i != 2) {
            EXPECT_EQ(recorders[std::size_t(i)].started, QHostAddress(QStringLiteral("127.0.0.%1").arg(i + 1)));
        }
    }
    EXPECT_EQ(late.calls, 1);
    EXPECT_EQ(late.started, QHostAddress(QStringLiteral("127.0.0.3")));
}

TEST_P(SimplePingKinds, DeletingTheClientInsideItsCallbackIsSafe)
{
    REQUIRE_SOCKET_KIND(GetParam());
    Recorder recorder;
    // Heap-allocated because the hooks delete it; nothing else deletes it.
    auto *pinger = new SimplePing(QStringLiteral("::1"));
    recorder.onStart = [](SimplePing &p) {
        for (int i = 0; i < 4; ++i)
            p.sendPing();
    };
    // Deletes the client on its first reply, while up to three more requests are still in flight.
    recorder.onReply = [](SimplePing &p) { delete &p; };
    pinger->setSocketKind(GetParam());
    pinger->setDelegate(&recorder);
    pinger->start();
    ASSERT_TRUE(testsupport::runUntil([&] { return !recorder.replies.isEmpty(); }, 5s));
    testsupport::runFor(100ms);
    EXPECT_EQ(recorder.replies.size(), 1) << "the other replies went with the client";

    Recorder failing;
    failing.onFail = [](SimplePing &p) { delete &p; };
    // Neither a valid address nor a host name, so start fails and the fail hook deletes the
    // client.
    auto *failingPinger = new SimplePing(QStringLiteral("300.1.2.3:"));
    failingPinger->setSocketKind(GetParam());
    failingPinger->setDelegate(&failing);
    failingPinger->start();
    ASSERT_TRUE(testsupport::runUntil([&] { return failing.failed.has_value(); }, 5s));
}

INSTANTIATE_TEST_SUITE_P(Sockets, SimplePingKinds, ::testing::Values(SocketKind::Datagram, SocketKind::Raw),
                         [](const auto &param) { return std::string(kindName(param.param)); });

TEST(SimplePing, AutomaticUsesDatagramSocketsWhereAllowed)
{
    // No kind set, so the client chooses; skipped where datagram sockets are refused.
    REQUIRE_SOCKET_KIND(SocketKind::Datagram);
    Recorder recorder;
    recorder.onStart = [](SimplePing &pinger) { pinger.sendPing(); };
    SimplePing pinger(QStringLiteral("127.0.0.1"));
    pinger.setDelegate(&recorder);
    pinger.start();
    ASSERT_TRUE(testsupport::runUntil([&] { return !recorder.replies.isEmpty(); }, 5s));
    EXPECT_EQ(pinger.openSocketKind(), SocketKind::Datagram);
}

TEST(SimplePing, UnresolvableNameFails)
{
    // The resolver may ask its name server: only where no real network exists.
    PELZU_REQUIRE_OR_SKIP(testsupport::inPrivateNetworkNamespace(), "needs a private network namespace");
    const int fdsBefore = testsupport::openFileDescriptorCount();
    // A name under .invalid, an empty string and text with spaces must each fail in name
    // resolution.
    for (const char *host : {"nothing.pelzu.invalid", "", "not a host name"}) {
        SCOPED_TRACE(host);
        Recorder recorder;
        SimplePing pinger(QString::fromLatin1(host));
        pinger.setDelegate(&recorder);
        pinger.start();
        ASSERT_TRUE(testsupport::runUntil([&] { return recorder.failed.has_value(); }, 10s));
        // Reported in the netdb domain, as a resolver error rather than a socket error.
        EXPECT_EQ(recorder.failed->domain.toStdString(), SimplePingError::netDbDomain);
        EXPECT_FALSE(recorder.failed->description.isEmpty());
        EXPECT_FALSE(recorder.started);
        // The failure is the only report: no start, no packets.
        EXPECT_EQ(recorder.calls, 1);
        EXPECT_FALSE(pinger.openSocketKind());
    }
    EXPECT_TRUE(fdCountReturnsTo(fdsBefore));
}

// --- Tests that change the network's settings run in an isolated child. ---

TEST(SimplePing, FallsBackToRawSocketsWhereDatagramOnesAreRefused)
{
    PELZU_REQUIRE_ISOLATED_NETWORK();
    testsupport::IsolatedChildOptions options;
    options.allowDatagramPing = false;
    // The child refuses datagram ping sockets but still allows raw ones.
    const auto run = testsupport::runInIsolatedChild(QStringLiteral("SimplePingChild.FallsBackToRaw"), options);
    EXPECT_TRUE(run.passed()) << run.output.toStdString();
}

TEST(SimplePingChild, FallsBackToRaw)
{
    ASSERT_FALSE(socketKindAvailable(SocketKind::Datagram));
    for (const char *host : {"127.0.0.1", "::1"}) {
        Recorder recorder;
        recorder.onStart = [](SimplePing &pinger) { pinger.sendPing(); };
        SimplePing pinger(QString::fromLatin1(host));
        pinger.setDelegate(&recorder);
        pinger.start();
        ASSERT_TRUE(testsupport::runUntil([&] { return !recorder.replies.isEmpty() || recorder.failed; }, 5s)) << host;
        EXPECT_FALSE(recorder.failed) << host;
        EXPECT_EQ(pinger.openSocketKind(), SocketKind::Raw) << host;
    }
}

TEST(SimplePing, FailsWhenNoIcmpSocketMayBeOpened)
{
    PELZU_REQUIRE_ISOLATED_NETWORK();
    testsupport::IsolatedChildOptions options;
    options.allowDatagramPing = false;
    // The child refuses both kinds, so no ICMP socket can be opened at all.
    options.withoutRawSockets = true;
    const auto run = testsupport::runInIsolatedChild(QStringLiteral("SimplePingChild.NoSocket"), options);
    EXPECT_TRUE(run.passed()) << run.output.toStdString();
}

TEST(SimplePingChild, NoSocket)
{
    ASSERT_FALSE(socketKindAvailable(SocketKind::Raw));
    const int fdsBefore = testsupport::openFileDescriptorCount();
    // Automatic must fail as well as each explicit kind.
    for (const SocketKind kind : {SocketKind::Automatic, SocketKind::Datagram, SocketKind::Raw}) {
        SCOPED_TRACE(kindName(kind));
        Recorder recorder;
        SimplePing pinger(QStringLiteral("127.0.0.1"));
        pinger.setSocketKind(kind);
        pinger.setDelegate(&recorder);
        pinger.start();
        ASSERT_TRUE(testsupport::runUntil([&] { return recorder.failed.has_value(); }, 5s));
        EXPECT_EQ(recorder.failed->domain.toStdString(), SimplePingError::posixDomain);
        // The refusal may come back as either errno.
        EXPECT_TRUE(recorder.failed->code == EPERM || recorder.failed->code == EACCES) << recorder.failed->code;
        EXPECT_FALSE(recorder.started);
    }
    // Read once, not polled: no descriptor may remain after the failed opens.
    EXPECT_EQ(testsupport::openFileDescriptorCount(), fdsBefore);
}

TEST(SimplePing, LateResolutionIsNotReportedAfterStop)
{
    PELZU_REQUIRE_ISOLATED_NETWORK();
    const auto run =
        testsupport::runInIsolatedChildWithLocalNameServer(QStringLiteral("SimplePingChild.LateResolution"));
    EXPECT_TRUE(run.passed()) << run.output.toStdString();
}

TEST(SimplePingChild, LateResolution)
{
    testsupport::FakeNameServer nameServer;
    ASSERT_TRUE(nameServer.listen(QHostAddress(QStringLiteral("127.0.0.53"))));
    const QString name = QStringLiteral("late.pelzu.invalid");
    // Answers for this name only after 300 ms, leaving time to stop a client while its lookup is
    // pending.
    nameServer.addAddress(name, QHostAddress(QStringLiteral("127.0.0.1")), 300ms);
    const int fdsBefore = testsupport::openFileDescriptorCount();

    Recorder stopped;
    Recorder running;
    SimplePing stoppedPinger(name);
    SimplePing runningPinger(name);
    stoppedPinger.setDelegate(&stopped);
    runningPinger.setDelegate(&running);
    stoppedPinger.start();
    runningPinger.start();
    // Both lookups have reached the server before one client is stopped.
    ASSERT_TRUE(testsupport::runUntil([&] { return nameServer.queryCount(name) >= 2; }, 5s));
    stoppedPinger.stop();

    // The same lookup, not stopped, does come back.
    ASSERT_TRUE(testsupport::runUntil([&] { return running.started || running.failed; }, 5s));
    EXPECT_FALSE(running.failed) << running.failed->description.toStdString();
    EXPECT_EQ(running.started, QHostAddress(QStringLiteral("127.0.0.1")));
    // The stopped client's answer comes at about the same time as the running one's; 200 ms more
    // gives it time to be reported, which it must not be.
    testsupport::runFor(200ms);
    EXPECT_EQ(stopped.calls, 0);
    runningPinger.stop();
    EXPECT_TRUE(fdCountReturnsTo(fdsBefore));
}
