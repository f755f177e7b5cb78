// N pings at once to loopback addresses (127.0.0.1 ... 127.0.0.N), each
// answered by the kernel: what a watch "statuses" request costs per device
// count, in wall time and in CPU time of the whole process.
//
// Like the tests it runs inside a private network namespace, where datagram
// ICMP sockets are allowed and nothing can leak onto a real network:
//
//   unshare --net sh -c 'ip link set lo up;
//       export PELZU_ISOLATED_NETNS=$(stat -L -c %i /proc/self/ns/net);
//       echo "0 2147483647" > /proc/sys/net/ipv4/ping_group_range;
//       build/<dir>/bench/host_ping/bench_host_ping'
//
// It refuses to run anywhere else.

#include "host/shared/PingService.h"
#include "support/IsolatedBench.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr double pingTimeoutSeconds = 2.0;

void concurrentPings(benchmark::State &state)
{
    const int count = int(state.range(0));
    host::SimplePingAdapter::Options options;
    options.socketKind = state.range(1) == 0 ? platform::icmp::SocketKind::Datagram : platform::icmp::SocketKind::Raw;
    state.SetLabel(state.range(1) == 0 ? "datagram" : "raw");

    int failures = 0;
    for (auto _ : state) {
        QEventLoop loop;
        int finished = 0;
        for (int i = 0; i < count; ++i) {
            const QString host = QStringLiteral("127.0.%1.%2").arg(i / 250).arg(i % 250 + 1);
            host::PingService::ping(
                host, pingTimeoutSeconds,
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

BENCHMARK(concurrentPings)
    ->ArgNames({"pings", "raw"})
    ->ArgsProduct({{1, 16, 256}, {0, 1}})
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::runIsolatedBenchmarks(argc, argv, "bench_host_ping", "PingBench.cpp");
}
