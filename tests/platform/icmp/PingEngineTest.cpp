/*
 * Exercises the ICMP ping engine, which carries many echo requests over one shared socket per
 * address family. Tests send bursts to loopback targets through sendBurst, run the event loop
 * until a Receiver has collected the reports, then compare per-tag results and engine statistics.
 * Sockets come from acquire and go back through release, and each request handle is retired after
 * its reply. The descriptor counts the tests check depend on that order. Tests that change kernel
 * settings rerun a PingEngineChild test in an isolated child, where ManualResponder writes the
 * replies instead of the kernel.
 */
#include "platform/icmp/PingEngine.h"

#include "platform/icmp/EchoPacket.h"
#include "support/Environment.h"
#include "support/EventLoop.h"
#include "support/FdCount.h"
#include "support/IsolatedChild.h"

#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <map>

using namespace std::chrono_literals;
using platform::icmp::EchoReceiver;
using platform::icmp::PingEngine;
using platform::icmp::ResolvedAddress;
using platform::icmp::SimplePingError;
using platform::icmp::SocketKind;
namespace EchoPacket = platform::icmp::EchoPacket;

namespace {

// What the engine handed out, by tag.
struct Receiver final : EchoReceiver
{
    // Round-trip time of the first reply per tag; a second first reply for the same tag fails the
    // test inside echoReplyReceived.
    std::map<quint16, std::chrono::nanoseconds> replies;
    std::map<quint16, quint16> wireSequence; // tag -> sequence number in the reply
    // Counted per tag; operator[] starts a missing tag at zero, so tests may read tags that never
    // had a duplicate.
    std::map<quint16, int> duplicates;
    // Counts reply and duplicate reports together, so a test can tell that nothing beyond the
    // expected reports arrived.
    int calls = 0;

    void echoReplyReceived(quint16 tag, QByteArrayView icmp, std::chrono::nanoseconds roundTripTime) override
    {
        ++calls;
        EXPECT_FALSE(replies.contains(tag)) << "a second first reply for " << tag;
        replies[tag] = roundTripTime;
        // The sequence number sits at offset 6 of the ICMP echo header, after type, code, checksum
        // and identifier, and is big-endian.
        wireSequence[tag] = qFromBigEndian<quint16>(icmp.data() + 6);
    }
    void echoDuplicateReceived(quint16 tag, QByteArrayView) override
    {
        ++calls;
        ++duplicates[tag];
    }
};

// Accepts numeric literals only (AI_NUMERICHOST), so no name server is asked; unparsable text
// gives a zero length, which fails the expectation but is still returned.
ResolvedAddress address(const char *text)
{
    SimplePingError error;
    const ResolvedAddress resolved = platform::icmp::HostLookup::resolve(QByteArray(text), AI_NUMERICHOST, &error);
    EXPECT_NE(resolved.length, 0u) << text;
    return resolved;
}

// Probes whether this process may open an ICMP socket of the given kind by opening one and closing
// it at once; a refused kind returns false.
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
    // Any kind other than Raw or Datagram is named "automatic".
    return kind == SocketKind::Raw ? "raw" : kind == SocketKind::Datagram ? "datagram" : "automatic";
}

#define REQUIRE_SOCKET_KIND(kind)                                                                                      \
    PELZU_REQUIRE_OR_SKIP(socketKindAvailable(kind),                                                                   \
                          std::string(kindName(kind)) + " ICMP sockets not allowed (run through scripts/test)")

// Sends `count` requests to the loopback addresses in `targets` in turn, tags 0..count-1.
std::vector<PingEngine::RequestHandle> sendBurst(PingEngine &engine, const std::vector<PingEngine::SocketRef> &sockets,
                                                 const std::vector<ResolvedAddress> &targets, Receiver &receiver,
                                                 int count)
{
    std::vector<PingEngine::RequestHandle> sent;
    for (int i = 0; i < count; ++i) {
        QByteArray packet;
        SimplePingError error;
        // targets must not be empty, since the index is i modulo its size, and sockets must line
        // up with targets; tags are i cut to 16 bits, so they stay distinct only up to 65536
        // requests.
        const std::size_t which = std::size_t(i) % targets.size();
        const PingEngine::RequestHandle handle =
            engine.send(sockets[which], targets[which], &receiver, quint16(i), &packet, &error);
        // A failed send still pushes its null handle, so the result always has count entries.
        EXPECT_TRUE(handle) << error.description.toStdString();
        sent.push_back(handle);
    }
    return sent;
}

} // namespace

// Value-parameterized fixture: each test runs once per socket kind listed in the instantiation
// below.
class PingEngineKinds : public ::testing::TestWithParam<SocketKind>
{
};

// Both families, many targets, one socket each: every reply reaches the request it
// answers, and the descriptors open stay at one per family however many are in flight.
TEST_P(PingEngineKinds, ManyRequestsShareOneSocketPerFamily)
{
    REQUIRE_SOCKET_KIND(GetParam());
    const int fdsBefore = testsupport::openFileDescriptorCount();
    PingEngine engine;
    SimplePingError error;
    const PingEngine::SocketRef v4 = engine.acquire(AF_INET, GetParam(), &error);
    const PingEngine::SocketRef v6 = engine.acquire(AF_INET6, GetParam(), &error);
    ASSERT_TRUE(v4) << error.description.toStdString();
    ASSERT_TRUE(v6) << error.description.toStdString();
    // A second acquire of the same family hands back the open socket; the release that follows
    // drops only that extra hold, so v4 stays open and two sockets remain.
    EXPECT_EQ(engine.acquire(AF_INET, GetParam(), &error).index, v4.index) << "the same socket again";
    engine.release(v4);
    EXPECT_EQ(engine.kindOf(v4), GetParam());
    EXPECT_EQ(engine.openSocketCount(), 2);

    std::vector<ResolvedAddress> targets;
    std::vector<PingEngine::SocketRef> sockets;
    for (const char *host : {"127.0.0.1", "127.0.0.2", "127.0.9.9", "::1"}) {
        targets.push_back(address(host));
        // Address text with a colon is IPv6 and goes to v6; with four targets, tags 3, 7, 11 and
        // so on go to ::1.
        sockets.push_back(QByteArray(host).contains(':') ? v6 : v4);
    }
    constexpr int count = 2000;
    Receiver receiver;
    const auto sent = sendBurst(engine, sockets, targets, receiver, count);
    // Two descriptors for 2000 requests: requests open no sockets of their own.
    EXPECT_EQ(testsupport::openFileDescriptorCount(), fdsBefore + 2);
    EXPECT_EQ(engine.requestsInFlight(), std::size_t(count));
    ASSERT_TRUE(testsupport::runUntil([&] { return receiver.replies.size() == std::size_t(count); }, 20s))
        << receiver.replies.size() << " of " << count;
    // Gives any extra report, such as a stray duplicate, time to arrive before the exact counts
    // below.
    testsupport::runFor(50ms);
    EXPECT_EQ(receiver.calls, count) << "one report per request";
    EXPECT_EQ(engine.statistics().replies, quint64(count));
    // A raw socket also sees the replies to other programs' pings (tests run side by
    // side in one namespace); those are dropped, as they should be.
    if (GetParam() == SocketKind::Datagram) {
        EXPECT_EQ(engine.statistics().dropped, 0u);
    }
    for (const auto &[tag, roundTrip] : receiver.replies)
        EXPECT_GT(roundTrip.count(), 0) << tag;

    for (const PingEngine::RequestHandle handle : sent)
        engine.retire(handle);
    EXPECT_EQ(engine.requestsInFlight(), 0u);
    // Releasing v4 a second time balances its two acquires and closes it, while v6 still has its
    // one hold.
    engine.release(v4);
    EXPECT_EQ(engine.openSocketCount(), 1) << "the IPv6 one is still in use";
    engine.release(v6);
    EXPECT_EQ(engine.openSocketCount(), 0);
    EXPECT_EQ(testsupport::openFileDescriptorCount(), fdsBefore);
}

// More requests than there are sequence numbers, with one request kept in the
// table all along: numbering wraps round, skips the number still in use, and
// every reply still finds its own request.
TEST_P(PingEngineKinds, SequenceNumbersWrapAroundAndSkipThoseInUse)
{
    REQUIRE_SOCKET_KIND(GetParam());
    PingEngine engine;
    SimplePingError error;
    const PingEngine::SocketRef socket = engine.acquire(AF_INET, GetParam(), &error);
    ASSERT_TRUE(socket) << error.description.toStdString();
    const std::vector<ResolvedAddress> targets{address("127.0.0.1")};

    Receiver kept;
    const auto held = sendBurst(engine, {socket}, targets, kept, 1);
    ASSERT_TRUE(testsupport::runUntil([&] { return kept.replies.size() == 1; }, 5s));
    // Wire number of the held request, which stays in flight for the whole test because it is
    // retired only at the end.
    const quint16 heldSequence = kept.wireSequence.at(0);

    constexpr int batch = 1024;
    int sentTotal = 0;
    bool wrapped = false;
    std::optional<quint16> previous;
    // 65536 + 2048 sends is 66 batches of 1024, more than there are sequence numbers, so numbering
    // must wrap at least once.
    while (sentTotal < 65536 + 2 * batch) {
        Receiver receiver;
        const auto sent = sendBurst(engine, {socket}, targets, receiver, batch);
        ASSERT_TRUE(testsupport::runUntil([&] { return receiver.replies.size() == std::size_t(batch); }, 10s))
            << receiver.replies.size() << " of " << batch << " after " << sentTotal;
        for (int tag = 0; tag < batch; ++tag) {
            const quint16 sequence = receiver.wireSequence.at(quint16(tag));
            ASSERT_NE(sequence, heldSequence) << "a number in use was given out again";
            if (previous) {
                // Consecutive, but for the one number skipped.
                const quint16 step = quint16(sequence - *previous);
                ASSERT_TRUE(step == 1 || (step == 2 && quint16(*previous + 1) == heldSequence)) << step;
                // A wrap shows as a number lower than the one before it.
                wrapped = wrapped || sequence < *previous;
            }
            previous = sequence;
        }
        // Retiring each batch frees its numbers so they can be handed out again after the wrap.
        for (const PingEngine::RequestHandle handle : sent)
            engine.retire(handle);
        sentTotal += batch;
    }
    EXPECT_TRUE(wrapped);
    if (GetParam() == SocketKind::Datagram) {
        EXPECT_EQ(engine.statistics().dropped, 0u) << "a raw socket also sees other programs' replies";
    }
    // The held request got exactly one report, although tens of thousands of requests were
    // numbered around it.
    EXPECT_EQ(kept.calls, 1);
    engine.retire(held.front());
    engine.release(socket);
}

// Names each instance after its socket kind, so results read as .../datagram and .../raw.
INSTANTIATE_TEST_SUITE_P(Sockets, PingEngineKinds, ::testing::Values(SocketKind::Datagram, SocketKind::Raw),
                         [](const auto &param) { return std::string(kindName(param.param)); });

TEST(PingEngine, DeadlinesRunInOrderNeverEarlyAndCancelledOnesNever)
{
    PingEngine engine;
    const auto start = PingEngine::Clock::now();
    std::vector<int> ran;
    std::vector<std::chrono::nanoseconds> lateness;
    const auto at = [&](int ms) { return start + std::chrono::milliseconds(ms); };
    // Returns a callback that logs its id and how late it ran against its own deadline; id and ms
    // are captured by value because the callback runs after record returns.
    const auto record = [&](int id, int ms) {
        return [&, id, ms] {
            ran.push_back(id);
            lateness.push_back(PingEngine::Clock::now() - at(ms));
        };
    };
    // Scheduled out of order at 120, 40, 60 (cancelled below) and 80; the 80 callback adds 100
    // while running, so the expected order is 1 (40), 2 (80), 4 (100), 3 (120).
    engine.schedule(at(120), record(3, 120));
    engine.schedule(at(40), record(1, 40));
    auto cancelled = engine.schedule(at(60), record(99, 60));
    engine.schedule(at(80), [&] {
        ran.push_back(2);
        // Scheduled from inside a deadline, earlier than the one armed next.
        engine.schedule(at(100), record(4, 100));
    });
    engine.cancel(cancelled);
    // cancel clears the handle it is given, so the handle tests false afterwards.
    EXPECT_FALSE(cancelled);
    ASSERT_TRUE(testsupport::runUntil([&] { return ran.size() == 4; }, 5s));
    testsupport::runFor(50ms);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 4, 3}));
    // Deadline 2 logs no lateness, so three entries are checked.
    for (const auto late : lateness)
        EXPECT_GE(late.count(), 0) << "ran before its deadline";
}

TEST(PingEngine, AutomaticFallsBackToRawWhereDatagramSocketsAreRefused)
{
    PELZU_REQUIRE_ISOLATED_NETWORK();
    testsupport::IsolatedChildOptions options;
    options.allowDatagramPing = false;
    // The named child test runs in a separate process whose network refuses datagram ping sockets;
    // its output is printed if it fails.
    const auto run = testsupport::runInIsolatedChild(QStringLiteral("PingEngineChild.FallsBackToRaw"), options);
    EXPECT_TRUE(run.passed()) << run.output.toStdString();
}

TEST(PingEngineChild, FallsBackToRaw)
{
    // Checks the premise: if datagram sockets were still allowed, the fallback would go untested.
    ASSERT_FALSE(socketKindAvailable(SocketKind::Datagram));
    PingEngine engine;
    SimplePingError error;
    for (const int family : {AF_INET, AF_INET6}) {
        const PingEngine::SocketRef socket = engine.acquire(family, SocketKind::Automatic, &error);
        ASSERT_TRUE(socket) << error.description.toStdString();
        EXPECT_EQ(engine.kindOf(socket), SocketKind::Raw);
        // An explicit Datagram request does not fall back; it fails and reports EACCES in
        // error.code.
        EXPECT_FALSE(engine.acquire(family, SocketKind::Datagram, &error));
        EXPECT_EQ(error.code, EACCES);
        engine.release(socket);
    }
}

// --- Replies crafted by the test itself, in an isolated child. ---

namespace {

// Takes the place of the kernel's echo replies (switched off in this namespace)
// so that the test decides what comes back: late, twice, from elsewhere, altered.
class ManualResponder
{
public:
    ManualResponder()
    {
        QFile ignore(QStringLiteral("/proc/sys/net/ipv4/icmp_echo_ignore_all"));
        // Writing 1 to this Linux setting stops the kernel answering echo requests, so only
        // replies sent by reply() come back; ready also needs the whole two-byte write to succeed.
        _ready = ignore.open(QIODevice::WriteOnly) && ignore.write("1\n") == 2;
        ignore.close();
        // A raw IPv4 ICMP socket receives incoming ICMP messages with their IP header in front,
        // which nextRequest strips.
        _socket = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
        _ready = _ready && _socket >= 0;
    }
    ~ManualResponder()
    {
        if (_socket >= 0)
            ::close(_socket);
    }
    bool ready() const { return _ready; }

    // The next echo request that arrives (its ICMP message) and its sender.
    std::optional<QByteArray> nextRequest(sockaddr_in *from)
    {
        // At most 50 waits of 100 ms, so about five seconds before giving up with nullopt.
        for (int tries = 0; tries < 50; ++tries) {
            pollfd fd{_socket, POLLIN, 0};
            if (::poll(&fd, 1, 100) <= 0)
                continue;
            char buffer[2048];
            socklen_t length = sizeof *from;
            const ssize_t size =
                ::recvfrom(_socket, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr *>(from), &length);
            // 28 bytes is the smallest IPv4 header (20) plus an ICMP echo header (8); shorter
            // reads are skipped.
            if (size < 28)
                continue;
            // The low four bits of the first byte give the IP header length in 32-bit words, e.g.
            // 5 words is 20 bytes.
            const qsizetype header = qsizetype(buffer[0] & 0x0f) * 4;
            // Skips everything but echo requests, including echo replies seen on the loopback such
            // as those reply() sends.
            if (quint8(buffer[header]) == EchoPacket::echoRequestV4)
                return QByteArray(buffer + header, qsizetype(size) - header);
        }
        return std::nullopt;
    }

    // `request` answered to `to`, from `source`, after `change`.
    bool reply(QByteArray icmp, const sockaddr_in &to, const char *source,
               const std::function<void(QByteArray &)> &change = {})
    {
        // Turns the request into a reply in place; the parameter is a copy, so the caller's
        // request stays intact for further copies.
        icmp[0] = char(EchoPacket::echoReplyV4);
        if (change)
            change(icmp);
        // The checksum is recomputed over the changed message with its field zeroed, so altered
        // replies still pass the checksum and the engine must judge them by content.
        icmp[2] = icmp[3] = 0;
        qToBigEndian(EchoPacket::checksum(icmp), icmp.data() + 2);
        // A raw socket of its own per source: binding picks the reply's source address.
        const int socket = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, source, &local.sin_addr);
        // Success needs an open socket, a bound source and the whole message sent; the socket is
        // closed either way.
        const bool sent = socket >= 0 && ::bind(socket, reinterpret_cast<sockaddr *>(&local), sizeof local) == 0 &&
                          ::sendto(socket, icmp.constData(), std::size_t(icmp.size()), 0,
                                   reinterpret_cast<const sockaddr *>(&to), sizeof to) == icmp.size();
        if (socket >= 0)
            ::close(socket);
        return sent;
    }

private:
    int _socket = -1;
    bool _ready = false;
};

} // namespace

TEST(PingEngine, LateDuplicateAndForeignRepliesAreSortedOut)
{
    PELZU_REQUIRE_ISOLATED_NETWORK();
    const auto run = testsupport::runInIsolatedChild(QStringLiteral("PingEngineChild.CraftedReplies"));
    EXPECT_TRUE(run.passed()) << run.output.toStdString();
}

TEST(PingEngineChild, CraftedReplies)
{
    ManualResponder responder;
    ASSERT_TRUE(responder.ready());
    const ResolvedAddress target = address("127.0.0.1");

    // One crafted-reply scenario together with the outcome the engine must produce.
    struct Case
    {
        const char *name;
        const char *source;
        std::function<void(QByteArray &)> change;
        bool retireFirst; // the request is over (timed out) before its reply comes
        int copies;       // how many times the reply comes
        bool answers;     // the receiver gets the reply
        int duplicates;   // ... and this many duplicates
        quint64 dropped;  // the engine drops this many
    };
    // Byte 8 is the first payload byte, so flipping it keeps the sequence number but changes the
    // data; byte 7 is the low byte of the sequence number, so flipping bit 0 points the reply at a
    // number with nothing in flight.
    const Case cases[] = {
        {"plain reply", "127.0.0.1", {}, false, 1, true, 0, 0},
        {"reply twice", "127.0.0.1", {}, false, 2, true, 1, 0},
        {"reply after the request was retired", "127.0.0.1", {}, true, 1, false, 0, 1},
        {"from another address", "127.0.0.2", {}, false, 1, false, 0, 1},
        {"another request's payload", "127.0.0.1", [](QByteArray &r) { r[8] = char(r[8] ^ 0x5a); }, false, 1, false, 0,
         1},
        {"a number not in flight", "127.0.0.1", [](QByteArray &r) { r[7] = char(r[7] ^ 0x01); }, false, 1, false, 0, 1},
    };
    for (const SocketKind kind : {SocketKind::Datagram, SocketKind::Raw}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(kindName(kind)) + ": " + c.name);
            // A fresh engine per case, so its statistics start from zero and the dropped counts
            // compare directly.
            PingEngine engine;
            SimplePingError error;
            const PingEngine::SocketRef socket = engine.acquire(AF_INET, kind, &error);
            ASSERT_TRUE(socket) << error.description.toStdString();
            Receiver receiver;
            QByteArray packet;
            // Tag 7 is the key the Receiver maps are read with below.
            const PingEngine::RequestHandle handle = engine.send(socket, target, &receiver, 7, &packet, &error);
            ASSERT_TRUE(handle);
            sockaddr_in from{};
            const std::optional<QByteArray> request = responder.nextRequest(&from);
            ASSERT_TRUE(request);
            // Compared from the sequence number on, leaving out type, code, checksum and
            // identifier, which may differ between what was built and what went on the wire.
            EXPECT_EQ(request->mid(6), packet.mid(6)) << "the request as the engine built it";
            if (c.retireFirst)
                engine.retire(handle);
            for (int copy = 0; copy < c.copies; ++copy)
                ASSERT_TRUE(responder.reply(*request, from, c.source, c.change));
            // Everything sent has arrived by the time the engine has counted it.
            ASSERT_TRUE(testsupport::runUntil(
                [&] {
                    const auto &s = engine.statistics();
                    // Each copy is counted once as a reply, a duplicate or a drop, so the sum
                    // reaching copies means all copies have been handled.
                    return s.replies + s.duplicates + s.dropped >= quint64(c.copies);
                },
                5s));
            // A short extra wait lets a wrongly delivered extra report show up before the checks.
            testsupport::runFor(30ms);
            EXPECT_EQ(receiver.replies.contains(7), c.answers);
            EXPECT_EQ(receiver.duplicates[7], c.duplicates);
            EXPECT_EQ(engine.statistics().dropped, c.dropped);
            engine.retire(handle);
            engine.release(socket);
        }
    }
}
