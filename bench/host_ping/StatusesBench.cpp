// The watch's "statuses" request over a long device list of silent hosts: the
// real phone end (WatchSessionManager) and a real watch end (WatchSideSession)
// in this process, over the watch session's socket. Each round sends one
// request and reports when its reply came ("reply_ms", from the send) and how
// many devices it carried ("entries").
//
// - defaults: each ping times out after 2.0 s, the reply is due at 3.0 s at the
//   latest; a full map is sent as soon as it is full.
// - slowPings: pings outlast the 3.0 s deadline, so the reply goes at the
//   deadline, with whatever is in the map by then.
//
// The devices' ping addresses lie in 10.214.0.0/16, which this program routes
// out through a veth pair it makes to a gateway that is not there: requests
// leave and nothing answers. So it
// needs root inside a private network namespace, as the tests have it:
//
//   unshare --net --map-root-user sh -c 'ip link set lo up;
//       export PELZU_ISOLATED_NETNS=$(stat -L -c %i /proc/self/ns/net);
//       echo "0 2147483647" > /proc/sys/net/ipv4/ping_group_range;
//       build/<dir>/bench/host_ping/bench_host_statuses'

#include "host/shared/WatchSessionManager.h"
#include "platform/watchconnectivity/PhoneSideSession.h"
#include "platform/watchconnectivity/WatchSideSession.h"
#include "support/IsolatedBench.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>

namespace {

using namespace std::chrono_literals;
using platform::engine::EncodableMap;
using platform::engine::EncodableValue;

bool ip(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("ip"), arguments);
    return process.waitForFinished(5000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// 10.214.0.0/16 out through a veth pair to a gateway that is not there (a fixed
// neighbour entry, so nothing waits for ARP); made once.
bool silentNetwork()
{
    static const bool made = [] {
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
            if (!ip(arguments))
                return false;
        }
        return true;
    }();
    return made;
}

bool writeDevices(const QString &path, int count)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    sqlite3 *db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK)
        return false;
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> closer(db, &sqlite3_close);
    if (sqlite3_exec(db,
                     "CREATE TABLE devices (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL,"
                     " ipAddress TEXT NOT NULL, macAddress TEXT NOT NULL, port INTEGER NOT NULL,"
                     " pingAddress TEXT, groupId INTEGER); BEGIN;",
                     nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    for (int i = 0; i < count; ++i) {
        const QByteArray address = QStringLiteral("10.214.%1.%2").arg(i / 200).arg(i % 200 + 1).toLatin1();
        const QByteArray insert =
            "INSERT INTO devices (name, ipAddress, macAddress, port, pingAddress) VALUES ('Device " +
            QByteArray::number(i) + "', '" + address + "', 'AA:BB:CC:DD:EE:FF', 9, '" + address + "');";
        if (sqlite3_exec(db, insert.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            return false;
    }
    return sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr) == SQLITE_OK;
}

void statuses(benchmark::State &state, double pingTimeout)
{
    const int count = int(state.range(0));
    if (!silentNetwork()) {
        state.SkipWithError("cannot make the silent network (needs root in the namespace)");
        return;
    }
    QTemporaryDir folder;
    const QString container = folder.path() + QStringLiteral("/group.com.pelzu");
    qputenv("PELZU_APP_GROUP_DIR", container.toUtf8());
    if (!writeDevices(container + QStringLiteral("/.database/database.db"), count)) {
        state.SkipWithError("cannot write the device database");
        return;
    }
    const QString runtime = folder.path() + QStringLiteral("/pelzu");
    host::WatchSessionManager::Timeouts timeouts;
    timeouts.statusesPing = pingTimeout;
    host::WatchSessionManager manager(std::make_unique<platform::watchconnectivity::PhoneSideSession>(
                                          platform::watchconnectivity::PhoneSideSession::Options{runtime, {}}),
                                      timeouts);
    manager.activateSession();
    platform::watchconnectivity::WatchSideSession watch(
        platform::watchconnectivity::WatchSideSession::Options{runtime, 30s, 100ms});
    watch.activate();
    {
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (watch.isReachable())
                loop.quit();
        });
        poll.start(10);
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!watch.isReachable()) {
        state.SkipWithError("the watch end did not reach the phone end");
        return;
    }

    double lastMs = 0;
    qsizetype entries = 0;
    for (auto _ : state) {
        QEventLoop loop;
        QElapsedTimer clock;
        clock.start();
        bool failed = false;
        watch.sendMessage(
            EncodableMap{{EncodableValue(QStringLiteral("action")), EncodableValue(QStringLiteral("statuses"))}},
            [&](const EncodableMap &reply) {
                lastMs = double(clock.nsecsElapsed()) / 1e6;
                entries = reply.value(u"statuses").toMap().size();
                loop.quit();
            },
            [&](const auto &) {
                failed = true;
                loop.quit();
            });
        loop.exec();
        if (failed) {
            state.SkipWithError("no reply");
            break;
        }
        state.SetIterationTime(lastMs / 1000.0);
        // Lets the pings still running end before the next round.
        QEventLoop settle;
        QTimer::singleShot(int(pingTimeout * 1000) + 500, &settle, &QEventLoop::quit);
        settle.exec();
    }
    state.counters["reply_ms"] = lastMs;
    state.counters["entries"] = double(entries);
}

void defaults(benchmark::State &state)
{
    statuses(state, 2.0);
}

void slowPings(benchmark::State &state)
{
    statuses(state, 10.0);
}

BENCHMARK(defaults)->ArgName("devices")->Arg(70)->Arg(10000)->Iterations(2)->UseManualTime()->Unit(
    benchmark::kMillisecond);
BENCHMARK(slowPings)->ArgName("devices")->Arg(10000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::runIsolatedBenchmarks(argc, argv, "bench_host_statuses", "StatusesBench.cpp");
}
