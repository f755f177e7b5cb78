// N pings at once to loopback addresses (127.0.0.1 ... 127.0.0.N), each
// answered by the kernel, three ways in the same run:
//
// - concurrentPings: through PingService, as the channel, the watch session
//   and the widget ping;
// - engineBurst: straight through the process's ping engine;
// - oneSocketFloor: what one ICMP socket costs alone: sendto() of N echo
//   requests on it and reading the replies back, nothing else.
//
// Wall time and CPU time of the whole process. Like the tests it runs inside
// a private network namespace, where datagram ICMP sockets are allowed and
// nothing can leak onto a real network:
//
//   unshare --net sh -c 'ip link set lo up;
//       export PELZU_ISOLATED_NETNS=$(stat -L -c %i /proc/self/ns/net);
//       echo "0 2147483647" > /proc/sys/net/ipv4/ping_group_range;
//       build/<dir>/bench/host_ping/bench_host_ping'
//
// It refuses to run anywhere else.

#include "host/shared/PingService.h"
#include "platform/icmp/EchoPacket.h"
#include "platform/icmp/PingEngine.h"
#include "support/IsolatedBench.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using platform::icmp::SocketKind;

constexpr double pingTimeoutSeconds = 2.0;

QString hostText(int i)
{
    return QStringLiteral("127.0.%1.%2").arg(i / 250).arg(i % 250 + 1);
}

SocketKind kindOf(const benchmark::State &state)
{
    return state.range(1) == 0 ? SocketKind::Datagram : SocketKind::Raw;
}

void concurrentPings(benchmark::State &state)
{
    const int count = int(state.range(0));
    host::SimplePingAdapter::Options options;
    options.socketKind = kindOf(state);
    state.SetLabel(state.range(1) == 0 ? "datagram" : "raw");

    int failures = 0;
    for (auto _ : state) {
        QEventLoop loop;
        int finished = 0;
        for (int i = 0; i < count; ++i) {
            host::PingService::ping(
                hostText(i), pingTimeoutSeconds,
                [&](std::optional<double>, std::optional<host::PingError> error) {
                    failures += error ? 1 : 0;
                    if (++finished == count)
                        loop.quit();
                },
                options);
        }
        loop.exec();
    }
    if (failures > 0)
        state.SkipWithError("some pings failed");
    state.SetItemsProcessed(state.iterations() * count);
}

// Counts replies and ends the loop at the last.
struct BurstReceiver final : platform::icmp::EchoReceiver
{
    int expected = 0;
    int replies = 0;
    QEventLoop *loop = nullptr;
    void echoReplyReceived(quint16, QByteArrayView, std::chrono::nanoseconds) override
    {
        if (++replies == expected)
            loop->quit();
    }
    void echoDuplicateReceived(quint16, QByteArrayView) override {}
};

void engineBurst(benchmark::State &state)
{
    using platform::icmp::PingEngine;
    const int count = int(state.range(0));
    state.SetLabel(state.range(1) == 0 ? "datagram" : "raw");
    std::vector<platform::icmp::ResolvedAddress> targets;
    for (int i = 0; i < count; ++i) {
        platform::icmp::SimplePingError error;
        targets.push_back(platform::icmp::HostLookup::resolve(hostText(i).toLatin1(), AI_NUMERICHOST, &error));
    }
    PingEngine &engine = PingEngine::shared();
    platform::icmp::SimplePingError error;
    const PingEngine::SocketRef socket = engine.acquire(AF_INET, kindOf(state), &error);
    if (!socket) {
        state.SkipWithError(qPrintable(error.description));
        return;
    }
    std::vector<PingEngine::RequestHandle> sent(static_cast<std::size_t>(count));
    for (auto _ : state) {
        QEventLoop loop;
        BurstReceiver receiver;
        receiver.expected = count;
        receiver.loop = &loop;
        QByteArray packet;
        for (int i = 0; i < count; ++i)
            sent[std::size_t(i)] = engine.send(socket, targets[std::size_t(i)], &receiver, quint16(i), &packet, &error);
        if (receiver.replies < count)
            loop.exec();
        for (const PingEngine::RequestHandle handle : sent)
            engine.retire(handle);
    }
    engine.release(socket);
    state.SetItemsProcessed(state.iterations() * count);
}

void oneSocketFloor(benchmark::State &state)
{
    const int count = int(state.range(0));
    const bool raw = state.range(1) != 0;
    state.SetLabel(raw ? "raw" : "datagram");
    const int fd = ::socket(AF_INET, (raw ? SOCK_RAW : SOCK_DGRAM) | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd < 0) {
        state.SkipWithError("no ICMP socket");
        return;
    }
    std::vector<sockaddr_in> targets(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        targets[std::size_t(i)].sin_family = AF_INET;
        inet_pton(AF_INET, hostText(i).toLatin1().constData(), &targets[std::size_t(i)].sin_addr);
    }
    const QByteArray payload = platform::icmp::EchoPacket::defaultPayload(1);
    quint16 sequence = 0;
    char buffer[2048];
    const auto drain = [&] {
        int got = 0;
        while (::recv(fd, buffer, sizeof buffer, 0) > 0)
            ++got;
        return got;
    };
    for (auto _ : state) {
        int replies = 0;
        for (int i = 0; i < count; ++i) {
            const QByteArray packet = platform::icmp::EchoPacket::request(false, 0x4242, sequence++, payload);
            (void)::sendto(fd, packet.constData(), std::size_t(packet.size()), 0,
                           reinterpret_cast<const sockaddr *>(&targets[std::size_t(i)]), sizeof(sockaddr_in));
            // Read as it goes, or the socket's receive buffer overflows.
            if (i % 32 == 31)
                replies += drain();
        }
        while (replies < count) {
            pollfd wait{fd, POLLIN, 0};
            if (::poll(&wait, 1, 1000) <= 0)
                break;
            replies += drain();
        }
        if (replies < count)
            state.SkipWithError("replies went missing");
    }
    ::close(fd);
    state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(concurrentPings)
    ->ArgNames({"pings", "raw"})
    ->ArgsProduct({{1, 16, 256, 1024}, {0, 1}})
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMicrosecond);

BENCHMARK(engineBurst)
    ->ArgNames({"pings", "raw"})
    ->ArgsProduct({{1024}, {0, 1}})
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMicrosecond);

BENCHMARK(oneSocketFloor)
    ->ArgNames({"pings", "raw"})
    ->ArgsProduct({{1024}, {0, 1}})
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::runIsolatedBenchmarks(argc, argv, "bench_host_ping", "PingBench.cpp");
}
