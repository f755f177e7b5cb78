// Wall time of a /24 scan inside a test network of this process's own network
// namespace, beside nmap's TCP connect scan of the same port and subnet.
// Run it as root inside a network namespace made for the run, e.g.
//   unshare --net sh -c 'ip link set lo up; bench_scan'
// (it refuses to touch any other namespace). Two subnets, each with ten
// answering agents: in 10.213.91.0/24 every other host refuses at once; in
// 10.213.92.0/24 every other host is silent, so the connection time limit
// decides.

#include "services/network.service.h"

#include "support/FakeScanAgent.h"
#include "support/OwnNetworkNamespace.h"
#include "support/TestNetwork.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int refusingOctet = 91;
constexpr int silentOctet = 92;
constexpr int agents = 10;

struct Subnet
{
    std::unique_ptr<testsupport::TestNetwork> network;
    std::vector<std::unique_ptr<testsupport::FakeScanAgent>> agents;
};

Subnet refusing;
Subnet silent;

bool addAgents(Subnet &subnet, bool addHosts, QString *error)
{
    for (int i = 0; i < agents; ++i) {
        const int lastOctet = 2 + i * 25; // spread over the subnet's rounds
        if (addHosts && !subnet.network->addHost(lastOctet, error))
            return false;
        testsupport::FakeScanAgent::Reply reply;
        reply.first = testsupport::FakeScanAgent::answer(QStringLiteral("Agent %1").arg(i),
                                                         QStringLiteral("AA:BB:CC:DD:EE:%1").arg(i, 2, 10, QChar(u'0')),
                                                         subnet.network->address(lastOctet).toString());
        auto agent = std::make_unique<testsupport::FakeScanAgent>(reply);
        if (!agent->listen(subnet.network->address(lastOctet))) {
            *error = QStringLiteral("cannot listen on %1").arg(subnet.network->address(lastOctet).toString());
            return false;
        }
        subnet.agents.push_back(std::move(agent));
    }
    return true;
}

bool setUp(QString *error)
{
    if (!testsupport::enterOwnNetworkNamespace(error))
        return false;
    refusing.network = testsupport::TestNetwork::create(refusingOctet, false, error);
    silent.network = testsupport::TestNetwork::create(silentOctet, false, error);
    if (!refusing.network || !silent.network)
        return false;
    // Every address of the refusing subnet is local here, so a port without a
    // listener refuses at once.
    if (!testsupport::TestNetwork::ip({QStringLiteral("route"), QStringLiteral("add"), QStringLiteral("local"),
                                       QStringLiteral("10.213.%1.0/24").arg(refusingOctet), QStringLiteral("dev"),
                                       QStringLiteral("lo")},
                                      error))
        return false;
    return addAgents(refusing, false, error) && addAgents(silent, true, error);
}

int scanOnce(const Subnet &subnet)
{
    // Scans need no messenger.
    app::NetworkService network(nullptr);
    auto stream = network.scanForDevices(QHostAddress(subnet.network->networkText()),
                                         QHostAddress(subnet.network->maskText()), subnet.network->localAddress());
    int answers = 0;
    QEventLoop loop;
    QObject::connect(stream.get(), &app::NetworkScanStream::answered, &loop, [&answers] { ++answers; });
    QObject::connect(stream.get(), &app::NetworkScanStream::finished, &loop, &QEventLoop::quit);
    QObject::connect(stream.get(), &app::NetworkScanStream::failed, &loop, &QEventLoop::quit);
    loop.exec();
    return answers;
}

int nmapOnce(const Subnet &subnet, QString *error)
{
    QProcess nmap;
    int open = -1;
    QEventLoop loop;
    QObject::connect(&nmap, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&nmap, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    // -n: no name lookups; -Pn: no host discovery, every address is asked.
    nmap.start(QStringLiteral("nmap"), {QStringLiteral("-sT"), QStringLiteral("-Pn"), QStringLiteral("-n"),
                                        QStringLiteral("-p"), QStringLiteral("20388"), QStringLiteral("-oG"),
                                        QStringLiteral("-"), subnet.network->networkText() + QStringLiteral("/24")});
    loop.exec();
    if (nmap.exitStatus() != QProcess::NormalExit || nmap.exitCode() != 0) {
        *error = QStringLiteral("nmap: %1").arg(QString::fromLocal8Bit(nmap.readAllStandardError()));
        return open;
    }
    open = int(nmap.readAllStandardOutput().count("20388/open/"));
    return open;
}

void BM_Scan(benchmark::State &state, const Subnet *subnet)
{
    for (auto _ : state) {
        const int answers = scanOnce(*subnet);
        if (answers != agents) {
            state.SkipWithError("not every agent was found");
            break;
        }
        state.counters["agents"] = answers;
    }
}

void BM_Nmap(benchmark::State &state, const Subnet *subnet)
{
    for (auto _ : state) {
        QString error;
        const int open = nmapOnce(*subnet, &error);
        if (open < 0) {
            state.SkipWithError(error.toStdString().c_str());
            break;
        }
        state.counters["open"] = open;
    }
}

} // namespace

BENCHMARK_CAPTURE(BM_Scan, refusing, &refusing)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK_CAPTURE(BM_Nmap, refusing, &refusing)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(BM_Scan, silent, &silent)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_Nmap, silent, &silent)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QString error;
    if (!setUp(&error)) {
        std::fprintf(stderr, "bench_scan: %s\n", qPrintable(error));
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The agents and networks go while the application still stands.
    refusing = {};
    silent = {};
    return 0;
}
