// How close the latency a ping reports comes to the round trip the kernel
// saw: pings to 127.0.0.1 (or the IPv4 address in PELZU_BENCH_PING_TARGET,
// e.g. the far end of a veth pair into a second namespace) through PingService, each next to a reference
// taken the way iputils' ping takes it (wall-clock time just before sendto,
// the kernel's receive timestamp of the reply). Reports the medians, in
// microseconds, as the counters "reported_us" and "reference_us".
//
// Runs only inside a private network namespace, as the tests do:
//
//   unshare --net sh -c 'ip link set lo up;
//       export PELZU_ISOLATED_NETNS=$(stat -L -c %i /proc/self/ns/net);
//       echo "0 2147483647" > /proc/sys/net/ipv4/ping_group_range;
//       build/<dir>/bench/host_ping/bench_host_ping_latency'

#include "host/shared/PingService.h"
#include "platform/icmp/EchoPacket.h"
#include "support/IsolatedBench.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHostAddress>

#include <benchmark/benchmark.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace {

QHostAddress target()
{
    const QHostAddress chosen(qEnvironmentVariable("PELZU_BENCH_PING_TARGET"));
    return chosen.protocol() == QAbstractSocket::IPv4Protocol ? chosen : QHostAddress(QHostAddress::LocalHost);
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double microseconds(const timespec &from, const timespec &to)
{
    return double(to.tv_sec - from.tv_sec) * 1e6 + double(to.tv_nsec - from.tv_nsec) / 1e3;
}

// One echo request over a blocking datagram ICMP socket, timed as iputils does.
std::optional<double> referenceRoundTrip(quint16 sequenceNumber)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd < 0)
        return std::nullopt;
    const int on = 1;
    const timeval limit{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(target().toIPv4Address());
    const QByteArray request = platform::icmp::EchoPacket::request(
        false, 0, sequenceNumber, platform::icmp::EchoPacket::defaultPayload(sequenceNumber));

    std::optional<double> result;
    timespec sent{};
    clock_gettime(CLOCK_REALTIME, &sent);
    if (::sendto(fd, request.constData(), std::size_t(request.size()), 0, reinterpret_cast<sockaddr *>(&to),
                 sizeof to) == request.size()) {
        char buffer[256];
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
        iovec vector{buffer, sizeof buffer};
        msghdr message{};
        message.msg_iov = &vector;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        if (::recvmsg(fd, &message, 0) > 0) {
            for (cmsghdr *c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
                if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) {
                    timespec received{};
                    std::memcpy(&received, CMSG_DATA(c), sizeof received);
                    result = microseconds(sent, received);
                }
            }
        }
    }
    ::close(fd);
    return result;
}

void pingLatency(benchmark::State &state)
{
    std::vector<double> reported;
    std::vector<double> reference;
    quint16 sequenceNumber = 0;
    for (auto _ : state) {
        QEventLoop loop;
        std::optional<double> latency;
        host::PingService::ping(target().toString(), 2.0,
                                [&](std::optional<double> milliseconds, std::optional<host::PingError>) {
                                    latency = milliseconds;
                                    loop.quit();
                                });
        loop.exec();
        if (!latency) {
            state.SkipWithError("a ping failed");
            break;
        }
        reported.push_back(*latency * 1000.0);
        if (const auto roundTrip = referenceRoundTrip(sequenceNumber++))
            reference.push_back(*roundTrip);
    }
    state.counters["reported_us"] = median(reported);
    state.counters["reference_us"] = median(reference);
}

BENCHMARK(pingLatency)->Iterations(500)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::runIsolatedBenchmarks(argc, argv, "bench_host_ping_latency", "LatencyBench.cpp");
}
