/*
 * Drives NetworkService's subnet scan against a test network of FakeScanAgent hosts set up by
 * ScanNetworkTest, checking which hosts a scan asks, which replies it accepts, how it times out
 * and how it lets go of its sockets. Each test starts a scan that returns a NetworkScanStream,
 * connects its answered, finished and failed signals to an Outcome with record(), then runs the
 * event loop until the stream ends or a deadline passes. Resource checks compare the count of open
 * file descriptors before and after a scan, and connectingSockets() counts sockets still in
 * SYN_SENT in /proc/net/tcp, which shows whether cancelled or timed-out connections were really
 * closed. scanWifiSubnet queries a Wi-Fi address before the scan.
 */
#include "services/network.service.h"

#include "support/EventLoop.h"
#include "support/FdCount.h"
#include "support/ScanTestNetwork.h"
#include "support/TcpSynCounter.h"

#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <map>

using namespace std::chrono_literals;
using app::NetworkInterfaceMetaData;
using app::NetworkScanLimits;
using app::NetworkScanStream;
using app::NetworkService;
using testsupport::FakeScanAgent;

namespace {

// Third octet of the test network's addresses, matching the 10.213.71.x addresses in the test
// comments.
constexpr int thirdOctet = 71;
// The exact bytes each agent must receive, and nothing else.
const QByteArray scanRequest = QByteArrayLiteral("{\"Request\":0}");

// Everything a scan signalled.
struct Outcome
{
    QList<NetworkInterfaceMetaData> answers;
    int finished = 0;
    QStringList failures;
    // Every signal counted together, used to prove silence after a cancel or after the end.
    int signals() const { return int(answers.size()) + finished + int(failures.size()); }
    // True after the first finished or failed signal.
    bool ended() const { return finished + failures.size() > 0; }
};

void record(NetworkScanStream &stream, Outcome &outcome)
{
    // The stream is the context object of each connection, so the connections go away with the
    // stream.
    QObject::connect(&stream, &NetworkScanStream::answered, &stream,
                     [&outcome](const NetworkInterfaceMetaData &answer) { outcome.answers.append(answer); });
    QObject::connect(&stream, &NetworkScanStream::finished, &stream, [&outcome] { ++outcome.finished; });
    QObject::connect(&stream, &NetworkScanStream::failed, &stream,
                     [&outcome](const QString &reason) { outcome.failures.append(reason); });
}

// TCP connections of this namespace still trying to connect (SYN_SENT).
int connectingSockets()
{
    // Only the IPv4 table is read; -1 when it cannot be opened makes the count comparisons fail
    // instead of passing.
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return -1;
    int count = 0;
    for (const QByteArray &line : table.readAll().split('\n')) {
        // After simplified() the fields are the slot, local address, remote address and state;
        // state 02 is SYN_SENT, and the header line has "st" there, so it is never counted.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() > 3 && fields[3] == "02")
            ++count;
    }
    return count;
}

} // namespace

class NetworkScan : public testsupport::ScanNetworkTest
{
protected:
    NetworkScan()
        : ScanNetworkTest(thirdOctet)
    {
    }

    // A reply whose first block is bytes, with every other field left at its default.
    static FakeScanAgent::Reply answering(const QByteArray &bytes)
    {
        FakeScanAgent::Reply reply;
        reply.first = bytes;
        return reply;
    }

    std::unique_ptr<NetworkScanStream> scan(const QString &subnet, const QString &mask, const NetworkScanLimits &limits)
    {
        // The test network's local address goes in as the scanner's own address.
        return scanner.scanForDevices(QHostAddress(subnet), QHostAddress(mask), network().localAddress(), limits);
    }

    // Scans need no messenger.
    NetworkService scanner{nullptr};
};

TEST_F(NetworkScan, AsksEveryOtherHostOnceAndKeepsOnlyWellFormedAnswers)
{
    const QByteArray office =
        FakeScanAgent::answer(QStringLiteral("Office PC"), QStringLiteral("AA:BB:CC:DD:EE:FF"), address(10));
    FakeScanAgent &phone =
        agent(1, answering(FakeScanAgent::answer(QStringLiteral("Phone"), QStringLiteral("m"), address(1))));
    // Whitespace and newlines around the JSON are still accepted.
    agent(10, answering("\r\n  " + office + "\n"));
    // Other members are ignored.
    agent(20, answering(R"({"DeviceName":"Den","MacAddress":"aa-bb-cc-dd-ee-20","IpAddress":")" + address(20).toUtf8() +
                        R"(","SubnetMask":"255.255.255.0","Os":"linux"})"));
    const struct
    {
        int lastOctet;
        FakeScanAgent::Reply reply;
    } rejected[] = {
        // Only the first block counts.
        {11, {office.first(20), office.sliced(20), 0ms, 1000ms}},
        {12, answering("hello")},
        {13, answering(FakeScanAgent::answer(QStringLiteral("Caf\u00e9"), QStringLiteral("m"), address(13))
                           .replace("Caf\xC3\xA9", "Caf\xE9"))},
        {14, answering(FakeScanAgent::answer(QStringLiteral("Elsewhere"), QStringLiteral("m"),
                                             QStringLiteral("10.213.72.14")))},
        {15, answering(R"({"DeviceName":"NoMask","MacAddress":"m","IpAddress":")" + address(15).toUtf8() + R"("})")},
        {16, answering(FakeScanAgent::answer(QStringLiteral("Six"), QStringLiteral("m"), QStringLiteral("fd00::16")))},
        {17, answering(FakeScanAgent::answer(QStringLiteral("Mask6"), QStringLiteral("m"), address(17),
                                             QStringLiteral("ffff::")))},
        {18, answering("[" + office + "]")},
        // Larger than the most that is read of a first block.
        {19, answering(FakeScanAgent::answer(QString(70000, u'x'), QStringLiteral("m"), address(19)))},
        {21, {}},                        // closes without a word
        {22, {{}, {}, 0ms, 0ms, false}}, // never answers
    };
    // The rejects are: a reply split over two blocks, text that is not JSON, a name made invalid
    // UTF-8 by putting a single Latin-1 byte in place of é's two UTF-8 bytes, an address outside
    // the subnet, no mask, an IPv6 address, an IPv6 mask, a JSON array, an oversized block, a
    // close with no data, and silence.
    for (const auto &r : rejected)
        agent(r.lastOctet, r.reply);
    // Local, with no listener: refuses.
    ASSERT_TRUE(network().addHost(30));

    auto stream = scan(network().networkText(), network().maskText(), testsupport::quickScanLimits());
    Outcome outcome;
    record(*stream, outcome);
    ASSERT_TRUE(testsupport::runUntil([&] { return outcome.ended(); }, 15s));

    EXPECT_EQ(outcome.finished, 1);
    EXPECT_TRUE(outcome.failures.isEmpty()) << outcome.failures.join(u'\n').toStdString();
    EXPECT_FALSE(stream->isOpen());
    std::map<QString, NetworkInterfaceMetaData> found;
    for (const auto &answer : outcome.answers)
        found.emplace(answer.ipAddress.toString(), answer);
    // Out of all the agents only hosts 10 and 20 give answers; found keys them by address.
    ASSERT_EQ(outcome.answers.size(), 2);
    ASSERT_EQ(found.count(address(10)), 1u);
    ASSERT_EQ(found.count(address(20)), 1u);
    EXPECT_EQ(found.at(address(10)).deviceName, QStringLiteral("Office PC"));
    EXPECT_EQ(found.at(address(10)).macAddress.id, QStringLiteral("AA:BB:CC:DD:EE:FF"));
    EXPECT_EQ(found.at(address(10)).subnetMask, QHostAddress(QStringLiteral("255.255.255.0")));
    EXPECT_EQ(found.at(address(20)).macAddress.id, QStringLiteral("aa-bb-cc-dd-ee-20"));

    // The phone's own address is never asked; every other agent exactly once, with the request alone.
    EXPECT_EQ(phone.connections(), 0);
    // agents() also holds the rejected hosts, and each of them must still have been connected to
    // exactly once.
    for (const auto &[lastOctet, fake] : agents()) {
        if (lastOctet == 1)
            continue;
        EXPECT_EQ(fake->connections(), 1) << lastOctet;
        EXPECT_EQ(fake->received(), QList<QByteArray>{scanRequest}) << lastOctet;
    }
}

// Each host gets one connection attempt, even one that refuses at once.
TEST_F(NetworkScan, TriesEachHostOnce)
{
    ASSERT_TRUE(network().addHost(29));
    FakeScanAgent &agent30 =
        agent(30, answering(FakeScanAgent::answer(QStringLiteral("Thirty"), QStringLiteral("m"), address(30))));
    // Counts SYN packets to the scan port of each host, so a retried connect would show up as a
    // second SYN.
    testsupport::TcpSynCounter refusing(network().address(29), NetworkScanLimits{}.port);
    testsupport::TcpSynCounter answering(network().address(30), NetworkScanLimits{}.port);
    ASSERT_TRUE(refusing.isOpen() && answering.isOpen());

    // 10.213.71.28/30: hosts .29 (refuses) and .30 (answers).
    auto stream = scan(address(28), QStringLiteral("255.255.255.252"), testsupport::quickScanLimits());
    Outcome outcome;
    record(*stream, outcome);
    ASSERT_TRUE(testsupport::runUntil([&] { return outcome.ended(); }, 5s));
    EXPECT_EQ(outcome.finished, 1);
    ASSERT_EQ(outcome.answers.size(), 1);
    EXPECT_EQ(agent30.connections(), 1);
    // Waiting after the end lets a late retry reach the counters before they are read.
    testsupport::runFor(200ms);
    EXPECT_EQ(refusing.count(), 1);
    EXPECT_EQ(answering.count(), 1);
}

// A silent host is given up only once its whole connect time has passed.
TEST_F(NetworkScan, SilentHostGetsItsWholeConnectTime)
{
    NetworkScanLimits limits = testsupport::quickScanLimits();
    // The time that one silent host must be waited for before the scan gives up.
    limits.connectTimeout = 1000ms;
    // Runs several times: a timer allowed to fire early does so only at some
    // phases of the clock.
    for (int run = 0; run < 4; ++run) {
        QElapsedTimer clock;
        clock.start();
        // 10.213.71.28/30: .29 and .30 are silent.
        auto stream = scan(address(28), QStringLiteral("255.255.255.252"), limits);
        Outcome outcome;
        record(*stream, outcome);
        ASSERT_TRUE(testsupport::runUntil([&] { return outcome.ended(); }, 5s));
        EXPECT_EQ(outcome.finished, 1);
        // The clock starts before the scan, so the whole scan must last at least connectTimeout.
        EXPECT_GE(clock.elapsed(), limits.connectTimeout.count()) << "run " << run;
    }
}

TEST_F(NetworkScan, SubnetsWithoutHostsOrOutsideOnePrivateBlockFinishEmptyAtOnce)
{
    FakeScanAgent &ten =
        agent(10, answering(FakeScanAgent::answer(QStringLiteral("Ten"), QStringLiteral("m"), address(10))));
    FakeScanAgent &eleven =
        agent(11, answering(FakeScanAgent::answer(QStringLiteral("Eleven"), QStringLiteral("m"), address(11))));
    const int descriptors = testsupport::openFileDescriptorCount();
    const std::pair<QString, QString> cases[] = {
        {address(10), QStringLiteral("255.255.255.254")},
        {address(10), QStringLiteral("255.255.255.255")},
        {QStringLiteral("0.0.0.0"), QStringLiteral("0.0.0.0")},
        {QStringLiteral("10.0.0.0"), QStringLiteral("254.0.0.0")},
        {QStringLiteral("100.64.0.0"), QStringLiteral("255.255.255.0")},
        {QStringLiteral("fd00::"), QStringLiteral("ffff:ffff:ffff:ffff::")},
    };
    for (const auto &[network, mask] : cases) {
        auto stream = scan(network, mask, testsupport::quickScanLimits());
        // Not a single connection was started.
        EXPECT_EQ(testsupport::openFileDescriptorCount(), descriptors) << network.toStdString();
        Outcome outcome;
        record(*stream, outcome);
        // Nothing is signalled from inside the call that made the scan.
        EXPECT_EQ(outcome.signals(), 0);
        // Even with nothing to do, finished arrives later from the event loop.
        ASSERT_TRUE(testsupport::runUntil([&] { return outcome.ended(); }, 1s)) << network.toStdString();
        EXPECT_EQ(outcome.finished, 1);
        EXPECT_TRUE(outcome.answers.isEmpty());
    }
    // Neither agent was ever contacted across all the cases.
    EXPECT_EQ(ten.connections() + eleven.connections(), 0);
}

TEST_F(NetworkScan, CancellingClosesEveryConnectionAtOnce)
{
    NetworkScanLimits slow;
    slow.connectTimeout = 20s;
    slow.answerTimeout = 20s;
    // Runs once with cancel() and once with destruction; both must close every socket before
    // returning.
    for (const bool destroy : {false, true}) {
        const int descriptors = testsupport::openFileDescriptorCount();
        auto stream = scan(network().networkText(), network().maskText(), slow);
        Outcome outcome;
        record(*stream, outcome);
        // Every other host is silent: 64 connections wait, and no more.
        testsupport::runFor(200ms);
        // Every host is silent under these limits, so the scan holds exactly maxConnections
        // sockets open and starts no more.
        EXPECT_EQ(connectingSockets(), NetworkScanStream::maxConnections);
        EXPECT_EQ(testsupport::openFileDescriptorCount(), descriptors + NetworkScanStream::maxConnections);

        if (destroy)
            stream.reset();
        else
            stream->cancel();
        // Checked straight after the call, without running the event loop.
        EXPECT_EQ(testsupport::openFileDescriptorCount(), descriptors) << "destroy " << destroy;
        EXPECT_EQ(connectingSockets(), 0);
        testsupport::runFor(300ms);
        // A cancelled or destroyed scan emits nothing afterwards, not even finished.
        EXPECT_EQ(outcome.signals(), 0);
        EXPECT_EQ(testsupport::openFileDescriptorCount(), descriptors);
    }
}

TEST_F(NetworkScan, WholeScanLimitEndsItAndDropsLateAnswers)
{
    agent(5, answering(FakeScanAgent::answer(QStringLiteral("Quick"), QStringLiteral("m"), address(5))));
    FakeScanAgent::Reply late =
        answering(FakeScanAgent::answer(QStringLiteral("Late"), QStringLiteral("m"), address(6)));
    // 2500 ms is more than the 1000 ms scan limit, so this answer comes too late.
    late.delay = 2500ms;
    FakeScanAgent &slow = agent(6, late);

    NetworkScanLimits limits;
    limits.connectTimeout = 20s;
    limits.answerTimeout = 20s;
    limits.scanTimeout = 1000ms;
    const int descriptors = testsupport::openFileDescriptorCount();
    auto stream = scan(network().networkText(), network().maskText(), limits);
    Outcome outcome;
    record(*stream, outcome);
    ASSERT_TRUE(testsupport::runUntil([&] { return outcome.ended(); }, 5s));
    // The scan ends at its limit with only the quick answer.
    EXPECT_EQ(outcome.finished, 1);
    ASSERT_EQ(outcome.answers.size(), 1);
    EXPECT_EQ(outcome.answers.first().deviceName, QStringLiteral("Quick"));
    // Every connection still in flight was closed when the time was up.
    EXPECT_EQ(connectingSockets(), 0);
    // The late agent sees its connection closed by the scan.
    ASSERT_TRUE(testsupport::runUntil([&] { return slow.disconnections() == 1; }, 2s));
    EXPECT_TRUE(testsupport::runUntil([&] { return testsupport::openFileDescriptorCount() == descriptors; }, 2s));
    // The late agent's timer runs out after the scan: nothing more arrives.
    testsupport::runFor(1000ms);
    // One answer and one finished; the late reply never shows up.
    EXPECT_EQ(outcome.signals(), 2);
}

TEST_F(NetworkScan, FromWifiInformation)
{
    using platform::plugins::WifiAddresses;
    using platform::plugins::WifiInfoError;
    FakeScanAgent &ten =
        agent(10, answering(FakeScanAgent::answer(QStringLiteral("Ten"), QStringLiteral("m"), address(10))));
    // Wi-Fi address host 1 of the test network with the network's mask, so the scan covers the
    // whole test subnet.
    const WifiAddresses onTestNetwork{address(1), std::nullopt, network().maskText()};

    {
        // The scan asks the subnet of the Wi-Fi address and skips that address.
        auto wifi = std::make_shared<testsupport::FakeWifiInfo>(onTestNetwork, 50ms);
        // The query answers after 50 ms, then the subnet is scanned.
        auto stream = scanner.scanWifiSubnet(wifi, testsupport::quickScanLimits());
        Outcome outcome;
        record(*stream, outcome);
        ASSERT_TRUE(testsupport::runUntil([&] { return outcome.ended(); }, 15s));
        EXPECT_EQ(outcome.finished, 1);
        ASSERT_EQ(outcome.answers.size(), 1);
        EXPECT_EQ(outcome.answers.first().deviceName, QStringLiteral("Ten"));
        EXPECT_EQ(ten.connections(), 1);
    }
    {
        // Cancelled while the Wi-Fi query runs: no host is ever asked.
        const int descriptors = testsupport::openFileDescriptorCount();
        auto wifi = std::make_shared<testsupport::FakeWifiInfo>(onTestNetwork, 500ms);
        auto stream = scanner.scanWifiSubnet(wifi, testsupport::quickScanLimits());
        Outcome outcome;
        record(*stream, outcome);
        // Cancelled well before the 500 ms query returns.
        stream->cancel();
        testsupport::runFor(700ms);
        // The query was started once; host 10's count is still the 1 from the first block.
        EXPECT_EQ(wifi->queries, 1);
        EXPECT_EQ(outcome.signals(), 0);
        EXPECT_EQ(ten.connections(), 1);
        EXPECT_EQ(connectingSockets(), 0);
        EXPECT_EQ(testsupport::openFileDescriptorCount(), descriptors);

        // Let go of while the query runs: the query ends harmlessly.
        auto dropped = scanner.scanWifiSubnet(wifi, testsupport::quickScanLimits());
        // The stream is destroyed while its query still runs; afterwards no connection is made and
        // no descriptor is left open.
        dropped.reset();
        testsupport::runFor(700ms);
        EXPECT_EQ(ten.connections(), 1);
        EXPECT_EQ(testsupport::openFileDescriptorCount(), descriptors);
    }
    {
        // No private address: finishes empty. A failed query: fails with its reason.
        auto noWifi = std::make_shared<testsupport::FakeWifiInfo>(
            WifiAddresses{QStringLiteral("100.64.0.5"), std::nullopt, QStringLiteral("255.255.255.0")}, 0ms);
        auto failing = std::make_shared<testsupport::FakeWifiInfo>(WifiInfoError{QStringLiteral("no permission")}, 0ms);
        // Both scans run at once: the non-private address finishes empty, and the failed query
        // ends in failed with its reason passed through unchanged.
        auto empty = scanner.scanWifiSubnet(noWifi, testsupport::quickScanLimits());
        auto broken = scanner.scanWifiSubnet(failing, testsupport::quickScanLimits());
        Outcome emptyOutcome;
        Outcome brokenOutcome;
        record(*empty, emptyOutcome);
        record(*broken, brokenOutcome);
        ASSERT_TRUE(testsupport::runUntil([&] { return emptyOutcome.ended() && brokenOutcome.ended(); }, 2s));
        EXPECT_EQ(emptyOutcome.finished, 1);
        EXPECT_TRUE(emptyOutcome.answers.isEmpty());
        EXPECT_EQ(brokenOutcome.failures, QStringList{QStringLiteral("no permission")});
        EXPECT_EQ(ten.connections(), 1);
    }
}
