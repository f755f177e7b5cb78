// How long a reload of every placed widget takes: 20 widgets whose devices
// never answer (they must be pinged in parallel: 1.5 s in all, not 20 x 1.5 s),
// one whose device answers on loopback, and that one among the 20 silent ones.
// A reload counts from the request to the last widget's new entry.
//
// Silent devices sit behind a veth pair that takes every packet and answers
// none, so it runs only as root inside a private network namespace,
// as the tests do:
//
//   unshare --net sh -c 'ip link set lo up;
//       export PELZU_ISOLATED_NETNS=$(stat -L -c %i /proc/self/ns/net);
//       echo "0 2147483647" > /proc/sys/net/ipv4/ping_group_range;
//       build/<dir>/bench/widget_reload/bench_widget_reload'
//
// It refuses to run anywhere else.

#include "helpers/database.helper.h"
#include "helpers/sqlite.helper.h"
#include "platform/widgetkit/host/WidgetHost.h"
#include "support/IsolatedBench.h"
#include "widget/DeviceEntity.h"
#include "widget/views/PelzuWidget.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using platform::widgetkit::WidgetConfiguration;
using platform::widgetkit::WidgetFamily;
using platform::widgetkit::WidgetHost;

constexpr int silentCount = 20;
const QString silentNetwork = QStringLiteral("10.213.99.");

// Root as well: the benchmark makes a veth pair of its own.
bool inIsolatedNamespace()
{
    return ::geteuid() == 0 && bench::inIsolatedNetworkNamespace();
}

bool ip(const QStringList &arguments)
{
    return QProcess::execute(QStringLiteral("ip"), arguments) == 0;
}

// A container whose database holds the silent devices (ids 1..20) and one on loopback (id 100).
struct Fixture
{
    QTemporaryDir folder;
    std::shared_ptr<app::sqlite::Database> db;

    Fixture()
    {
        qputenv("PELZU_APP_GROUP_DIR", folder.filePath(QStringLiteral("container")).toUtf8());
        db = app::openDatabase(folder.filePath(QStringLiteral("container/.database/database.db")));
        const auto add = [this](qint64 id, const QString &address) {
            db->execute(
                "INSERT INTO devices(id, name, ipAddress, macAddress, port, pingAddress) VALUES (?, ?, ?, ?, ?, ?)",
                {id, QStringLiteral("PC %1").arg(id), address, QStringLiteral("AA:BB:CC:DD:EE:FF"), qint64(9),
                 address});
        };
        for (int i = 1; i <= silentCount; ++i)
            add(i, silentNetwork + QString::number(10 + i));
        add(100, QStringLiteral("127.0.0.1"));
    }

    std::unique_ptr<WidgetHost> host(const QList<qint64> &ids)
    {
        auto host = std::make_unique<WidgetHost>(
            widget::PelzuWidgetBundle::body(),
            platform::widgetkit::PlacementStore(folder.filePath(QStringLiteral("placements.json"))), nullptr);
        for (const qint64 id : ids) {
            WidgetConfiguration configuration;
            configuration.setValue(QStringLiteral("device"), widget::DeviceEntity{id, QString()}.reference());
            host->addWidget(QString::fromLatin1(widget::PelzuWidget::kind), WidgetFamily::systemSmall, configuration);
        }
        settle(*host);
        return host;
    }

    // Runs the event loop until no timeline of `host` is running.
    static void settle(WidgetHost &host)
    {
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            for (const auto &placement : host.placements())
                if (host.timeline(placement.id)->isReloading())
                    return;
            loop.quit();
        });
        poll.start(1);
        loop.exec();
    }
};

Fixture *fixture = nullptr;

// One reload of every widget of `host`; the time until `watched` (or every
// widget) has its new entry.
void reloadOnce(benchmark::State &state, WidgetHost &host, std::optional<QUuid> watched)
{
    QList<QPair<platform::widgetkit::TimelineController *, int>> before;
    for (const auto &placement : host.placements()) {
        auto *timeline = host.timeline(placement.id);
        if (!watched || placement.id == *watched)
            before.append({timeline, timeline->completedReloads()});
    }
    QEventLoop loop;
    const auto check = [&] {
        for (const auto &[timeline, count] : before)
            if (timeline->completedReloads() == count)
                return;
        loop.quit();
    };
    for (const auto &[timeline, count] : before)
        QObject::connect(timeline, &platform::widgetkit::TimelineController::timelineReloaded, &loop, check);
    QElapsedTimer clock;
    clock.start();
    host.reloadAllTimelines();
    loop.exec();
    state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    state.PauseTiming();
    Fixture::settle(host); // the rest, outside the measured time
    state.ResumeTiming();
}

void twentySilent(benchmark::State &state)
{
    QList<qint64> ids;
    for (int i = 1; i <= silentCount; ++i)
        ids.append(i);
    const auto host = fixture->host(ids);
    for (auto _ : state)
        reloadOnce(state, *host, std::nullopt);
}

void oneAnswering(benchmark::State &state)
{
    const auto host = fixture->host({100});
    for (auto _ : state)
        reloadOnce(state, *host, std::nullopt);
}

void oneAnsweringAmongTwentySilent(benchmark::State &state)
{
    QList<qint64> ids{100};
    for (int i = 1; i <= silentCount; ++i)
        ids.append(i);
    const auto host = fixture->host(ids);
    const QUuid answering = host->placements().first().id;
    for (auto _ : state)
        reloadOnce(state, *host, answering);
}

BENCHMARK(twentySilent)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(oneAnswering)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(50);
BENCHMARK(oneAnsweringAmongTwentySilent)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    if (!inIsolatedNamespace()) {
        std::fprintf(stderr, "bench_widget_reload: run it as root in a private network namespace (see the source)\n");
        return 2;
    }
    QCoreApplication application(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("pelzu.*.info=false"));
    // Silent devices: routed into a veth pair without ARP, whose far end drops
    // frames addressed to this end's own MAC.
    if (!ip({"link", "add", "pelzubench0", "type", "veth", "peer", "name", "pelzubench0p"}) ||
        !ip({"link", "set", "pelzubench0", "arp", "off"}) || !ip({"link", "set", "pelzubench0p", "up"}) ||
        !ip({"addr", "add", silentNetwork + QStringLiteral("1/24"), "dev", "pelzubench0"}) ||
        !ip({"link", "set", "pelzubench0", "up"})) {
        std::fprintf(stderr, "bench_widget_reload: cannot make the silent network\n");
        return 2;
    }
    Fixture made;
    fixture = &made;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fixture = nullptr;
    ip({"link", "del", "pelzubench0"});
    return 0;
}
