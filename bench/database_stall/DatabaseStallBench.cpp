// How long App's database writes wait while another process reads the same file
// in a loop, as the widget, intents and watch readers do, and how much of that
// the UI thread sees.
//
// For each journal mode and flush level: App's helper creates the file and fills
// it, a child process (this program with --reader) reads every device through the
// host's reader in a loop, and App writes one row at a time on its own
// connection, straight from the calling thread. Each write is timed; the longest
// is the stall a caller on that thread would see. "delete/full" is SQLite's rollback journal,
// which App used first; "wal/full" the write-ahead log with a flush per commit;
// "wal/normal" what App's helper sets now (the log is flushed at checkpoints).
//
// Then the same writes made the way App makes them, through its device store
// (DeviceService::updateDevice, awaited one after another, with the write-ahead
// log, on the database's own thread), with App's flush level and with a flush
// per commit (a slow disk): the first figures are how long each call holds the
// UI thread before it gives way to the event loop, "trip" how long until its
// co_await completes.
//
// Argument: the folder to put the database in (default: the temporary folder).
// Give a folder on a real disk, e.g. the build folder: flush times are the point.
#include "helpers/database-thread.helper.h"
#include "helpers/database.helper.h"
#include "helpers/sqlite.helper.h"
#include "host/shared/DeviceService.h"
#include "platform/channels/DeviceDatabaseFile.h"
#include "platform/plugins/app_group_directory/LinuxAppGroupDirectory.h"
#include "services/device.service.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include <poll.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int deviceCount = 2000;
constexpr int writeCount = 500;
constexpr auto writePause = std::chrono::milliseconds(2);
// The reader stops by itself even if its parent dies.
constexpr auto readerLimit = std::chrono::seconds(120);

void fill(app::sqlite::Database &db)
{
    app::sqlite::Transaction transaction(db);
    auto insert = db.prepare(QStringLiteral("INSERT INTO devices(name, ipAddress, macAddress, port, pingAddress) "
                                            "VALUES (?, ?, ?, ?, ?)"));
    for (int i = 0; i < deviceCount; ++i) {
        const QString host = QStringLiteral("10.0.%1.%2").arg(i >> 8).arg(i & 0xff);
        insert.bindAll(
            {QStringLiteral("Device %1").arg(i), host, QStringLiteral("AA:BB:CC:DD:EE:FF"), qint64(9), host});
        insert.step();
        insert.reset();
    }
    transaction.commit();
}

// The parent closes our input when it is done.
bool inputClosed()
{
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (::poll(&input, 1, 0) <= 0)
        return false;
    char byte = 0;
    return ::read(STDIN_FILENO, &byte, 1) <= 0;
}

int runReader()
{
    const QDeadlineTimer deadline(readerLimit);
    long reads = 0;
    long failures = 0;
    bool announced = false;
    while (!deadline.hasExpired()) {
        const auto devices = host::DeviceService::getDevices();
        if (devices.hasValue() && devices.value().size() == deviceCount)
            ++reads;
        else
            ++failures;
        if (!announced) {
            std::puts("ready");
            std::fflush(stdout);
            announced = true;
        }
        if (inputClosed())
            break;
    }
    std::printf("reads %ld failures %ld\n", reads, failures);
    return 0;
}

struct Spread
{
    double longestMs = 0;
    double p99Ms = 0;
    double medianMs = 0;
};

Spread spreadOf(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return Spread{times.back(), times[times.size() * 99 / 100], times[times.size() / 2]};
}

struct Figures
{
    double longestMs = 0;
    double p99Ms = 0;
    double medianMs = 0;
    int failedWrites = 0;
    QString readerReport;
};

struct Mode
{
    const char *journal;
    const char *synchronous;
};

QProcess *startReader(const QString &program, QProcess &reader)
{
    if (program.isEmpty())
        return nullptr;
    reader.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    reader.start(program, {QStringLiteral("--reader")});
    if (!reader.waitForStarted() || !reader.waitForReadyRead(10000))
        qFatal("the reader did not start");
    reader.readLine();
    return &reader;
}

QString stopReader(QProcess *reader)
{
    if (!reader)
        return QStringLiteral("no reader");
    reader->closeWriteChannel();
    if (!reader->waitForFinished(30000))
        reader->kill();
    return QString::fromUtf8(reader->readAllStandardOutput()).trimmed();
}

// The database file in `dir` (a fresh folder under `folder`), where App's start-up looks for it.
QString databasePathIn(const QTemporaryDir &dir, const QString &folder)
{
    if (!dir.isValid())
        qFatal("cannot make a folder in %s", qPrintable(folder));
    qputenv("PELZU_APP_GROUP_DIR", dir.path().toUtf8());
    return platform::channels::DeviceDatabaseFile::path(dir.path());
}

// `program` empty: App writes alone, the baseline of the disk's own flush times.
Figures measure(const QString &folder, const Mode &mode, const QString &program)
{
    QTemporaryDir dir(folder + QStringLiteral("/pelzu-stall-XXXXXX"));
    const auto db = app::openDatabase(databasePathIn(dir, folder));
    db->query(QStringLiteral("PRAGMA journal_mode = %1").arg(QLatin1String(mode.journal)));
    db->execute(QStringLiteral("PRAGMA synchronous = %1").arg(QLatin1String(mode.synchronous)));
    fill(*db);

    QProcess readerProcess;
    QProcess *reader = startReader(program, readerProcess);

    std::vector<double> stalls;
    Figures figures;
    for (int i = 0; i < writeCount; ++i) {
        const auto start = Clock::now();
        try {
            db->execute(QStringLiteral("UPDATE devices SET name = ? WHERE id = ?"),
                        {QStringLiteral("Renamed %1").arg(i), qint64(i % deviceCount + 1)});
        } catch (const app::sqlite::Error &) {
            ++figures.failedWrites; // still waited: counted as a stall too
        }
        stalls.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        std::this_thread::sleep_for(writePause);
    }

    // The reader notices the closed input after its current read.
    figures.readerReport = stopReader(reader);

    const Spread spread = spreadOf(std::move(stalls));
    figures.longestMs = spread.longestMs;
    figures.p99Ms = spread.p99Ms;
    figures.medianMs = spread.medianMs;
    return figures;
}

struct StoreFigures
{
    Spread uiThread;
    Spread roundTrip;
    int failedWrites = 0;
    QString readerReport;
};

QCoro::Task<> awaitWrite(QCoro::Task<> write, bool &failed, bool &done)
{
    try {
        co_await std::move(write);
    } catch (const std::exception &) {
        failed = true;
    }
    done = true;
}

// App's own way: the device store over the connection start-up would give it, each write awaited.
// `synchronous` "normal" is App's setting; "full" flushes every commit, as a slow disk would take.
StoreFigures measureStore(const QString &folder, const char *synchronous, const QString &program)
{
    QTemporaryDir dir(folder + QStringLiteral("/pelzu-stall-XXXXXX"));
    const QString path = databasePathIn(dir, folder);
    const auto db = app::openDatabase(path);
    fill(*db);
    // The store's own connection, on its database thread, as start-up makes it.
    const QString flush = QStringLiteral("PRAGMA synchronous = %1").arg(QLatin1String(synchronous));
    app::DeviceService store(app::databaseProvider(std::make_shared<app::DatabaseThread>([path, flush] {
                                 auto connection = app::openDatabase(path);
                                 connection->execute(flush);
                                 return connection;
                             })),
                             nullptr);

    QProcess readerProcess;
    QProcess *reader = startReader(program, readerProcess);

    std::vector<double> uiThread;
    std::vector<double> roundTrip;
    StoreFigures figures;
    for (int i = 0; i < writeCount; ++i) {
        const QString host = QStringLiteral("10.0.%1.%2").arg(i >> 8).arg(i & 0xff);
        const app::Device device(QStringLiteral("Renamed %1").arg(i), host,
                                 app::MacAddress(QStringLiteral("AA:BB:CC:DD:EE:FF")), 9, QHostAddress(host),
                                 qint64(i % deviceCount + 1));
        bool failed = false;
        bool done = false;
        const auto start = Clock::now();
        auto waiter = awaitWrite(store.updateDevice(device), failed, done);
        uiThread.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        roundTrip.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        figures.failedWrites += failed ? 1 : 0;
        std::this_thread::sleep_for(writePause);
    }
    figures.readerReport = stopReader(reader);
    figures.uiThread = spreadOf(std::move(uiThread));
    figures.roundTrip = spreadOf(std::move(roundTrip));
    return figures;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    // As the programs do at start-up: the host's reader finds the database through the installed locator.
    platform::plugins::AppGroupDirectory::setInstance(std::make_shared<platform::plugins::LinuxAppGroupDirectory>());
    if (application.arguments().contains(QStringLiteral("--reader")))
        return runReader();

    const QStringList arguments = application.arguments();
    const QString folder = arguments.size() > 1 ? arguments.at(1) : QDir::tempPath();
    std::printf("%d devices, %d single-row writes by App, one reader process in a loop; files in %s\n", deviceCount,
                writeCount, qPrintable(folder));
    std::printf("%-12s %12s %10s %12s %14s  %s\n", "journal", "longest ms", "p99 ms", "median ms", "failed writes",
                "reader process");
    const Mode modes[] = {{"delete", "full"}, {"wal", "full"}, {"wal", "normal"}};
    for (const Mode &mode : modes) {
        for (const QString &reader : {QString(), application.applicationFilePath()}) {
            const Figures f = measure(folder, mode, reader);
            const QString name =
                QStringLiteral("%1/%2").arg(QLatin1String(mode.journal), QLatin1String(mode.synchronous));
            std::printf("%-12s %12.2f %10.2f %12.3f %14d  %s\n", qPrintable(name), f.longestMs, f.p99Ms, f.medianMs,
                        f.failedWrites, qPrintable(f.readerReport));
        }
    }

    std::printf("\nthrough App's device store (write-ahead log), each write awaited: time on the UI thread\n");
    std::printf("%-12s %12s %10s %12s %14s %10s %14s  %s\n", "synchronous", "longest ms", "p99 ms", "median ms",
                "trip longest", "trip p99", "failed writes", "reader process");
    for (const char *synchronous : {"normal", "full"}) {
        for (const QString &reader : {QString(), application.applicationFilePath()}) {
            const StoreFigures f = measureStore(folder, synchronous, reader);
            std::printf("%-12s %12.3f %10.3f %12.3f %14.2f %10.2f %14d  %s\n", synchronous, f.uiThread.longestMs,
                        f.uiThread.p99Ms, f.uiThread.medianMs, f.roundTrip.longestMs, f.roundTrip.p99Ms, f.failedWrites,
                        qPrintable(f.readerReport));
        }
    }
    return 0;
}
