// Time to open the shared database and read every device, per device, on both
// sides of the file: App's helper (open, schema check, full query) and the
// host's reader (open, full query, records), as a widget refresh would; and
// App's device store turning every row into a Device, as each list load does
// (target: below 3 us per device).
#include "helpers/database-thread.helper.h"
#include "helpers/database.helper.h"
#include "helpers/sqlite.helper.h"
#include "host/shared/DeviceService.h"
#include "platform/plugins/app_group_directory/LinuxAppGroupDirectory.h"
#include "services/device.service.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr int deviceCount = 10000;
QString databasePath;

void fill(app::sqlite::Database &db)
{
    app::sqlite::Transaction transaction(db);
    auto insert = db.prepare(QStringLiteral("INSERT INTO devices(name, ipAddress, macAddress, port, pingAddress, "
                                            "groupId) VALUES (?, ?, ?, ?, ?, ?)"));
    for (int i = 0; i < deviceCount; ++i) {
        const QString host = QStringLiteral("10.%1.%2.%3").arg(i >> 16).arg((i >> 8) & 0xff).arg(i & 0xff);
        insert.bindAll({QStringLiteral("Device %1").arg(i), host,
                        QStringLiteral("AA:BB:CC:%1:%2:%3")
                            .arg(i >> 16, 2, 16, QLatin1Char('0'))
                            .arg((i >> 8) & 0xff, 2, 16, QLatin1Char('0'))
                            .arg(i & 0xff, 2, 16, QLatin1Char('0')),
                        qint64(9), i % 10 ? app::sqlite::Value(host) : app::sqlite::Value(),
                        i % 3 ? app::sqlite::Value(qint64(i % 7)) : app::sqlite::Value()});
        insert.step();
        insert.reset();
    }
    transaction.commit();
}

void perDevice(benchmark::State &state)
{
    state.SetItemsProcessed(state.iterations() * deviceCount);
    state.counters["per_device"] =
        benchmark::Counter(deviceCount, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_AppOpenAndReadDevices(benchmark::State &state)
{
    for (auto _ : state) {
        auto db = app::openDatabase(databasePath);
        auto rows = db->query(QStringLiteral("SELECT * FROM devices"));
        if (rows.size() != deviceCount)
            state.SkipWithError("wrong number of rows");
        benchmark::DoNotOptimize(rows);
    }
    perDevice(state);
}
BENCHMARK(BM_AppOpenAndReadDevices)->Unit(benchmark::kMillisecond);

void BM_HostGetDevices(benchmark::State &state)
{
    for (auto _ : state) {
        auto devices = host::DeviceService::getDevices();
        if (!devices.hasValue() || devices.value().size() != deviceCount)
            state.SkipWithError("devices not read");
        benchmark::DoNotOptimize(devices);
    }
    perDevice(state);
}
BENCHMARK(BM_HostGetDevices)->Unit(benchmark::kMillisecond);

// App's list load on its open connection: one query, every row a Device.
void BM_AppDeviceServiceDevices(benchmark::State &state)
{
    const auto db = app::openDatabase(databasePath);
    app::DeviceService service(app::databaseProvider(std::make_shared<app::DatabaseThread>([db] { return db; })),
                               nullptr);
    for (auto _ : state) {
        const QList<app::DevicePtr> devices = QCoro::waitFor(service.devices());
        if (devices.size() != deviceCount)
            state.SkipWithError("wrong number of devices");
        benchmark::DoNotOptimize(devices);
    }
    perDevice(state);
}
BENCHMARK(BM_AppDeviceServiceDevices)->Unit(benchmark::kMillisecond);

// One lookup as a widget makes it: open, find one row, close.
void BM_HostGetDevice(benchmark::State &state)
{
    qint64 id = 1;
    for (auto _ : state) {
        auto device = host::DeviceService::getDevice(id);
        if (!device.hasValue() || !device.value())
            state.SkipWithError("device not read");
        benchmark::DoNotOptimize(device);
        id = id % deviceCount + 1;
    }
}
BENCHMARK(BM_HostGetDevice)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    // As the programs do at start-up: the host's reader finds the database through the installed locator.
    platform::plugins::AppGroupDirectory::setInstance(std::make_shared<platform::plugins::LinuxAppGroupDirectory>());
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    qputenv("PELZU_APP_GROUP_DIR", dir.path().toUtf8());
    databasePath = dir.filePath(QStringLiteral(".database/database.db"));
    fill(*app::openDatabase(databasePath));

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
