#include "support/EventLoop.h"
#include "support/UdpCapture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>

#include <memory>
#include <optional>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A few statements on a database file, outside the application.
struct Sql
{
    explicit Sql(const QString &path, int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)
    {
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr);
        // The running application may be writing the file at that moment.
        sqlite3_busy_timeout(db, 10000);
    }
    ~Sql() { sqlite3_close(db); }
    bool run(const char *statement) { return sqlite3_exec(db, statement, nullptr, nullptr, nullptr) == SQLITE_OK; }
    std::optional<QString> text(const char *query)
    {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db, query, -1, &statement, nullptr) != SQLITE_OK)
            return std::nullopt;
        std::optional<QString> result;
        if (sqlite3_step(statement) == SQLITE_ROW) {
            const auto *value = sqlite3_column_text(statement, 0);
            result = value ? QString::fromUtf8(reinterpret_cast<const char *>(value)) : QStringLiteral("NULL");
        }
        sqlite3_finalize(statement);
        return result;
    }
    sqlite3 *db = nullptr;
};

struct Started
{
    QProcess process;
    QString out;
    QString err;
    bool ended() const { return process.state() == QProcess::NotRunning; }
};

// Pelzu and App from the build, one user's folders in a temporary place.
class AppStartup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir(_runtime.path()).mkpath(QStringLiteral("pelzu")));
        ASSERT_EQ(::chmod(QFile::encodeName(_runtime.filePath(QStringLiteral("pelzu"))).constData(), 0700), 0);
        QDir(_data.path()).mkpath(QStringLiteral("group"));
        QDir(_data.path()).mkpath(QStringLiteral("documents"));
    }

    void TearDown() override
    {
        for (auto &run : _runs) {
            if (!run->ended()) {
                run->process.terminate();
                if (!run->process.waitForFinished(5000)) {
                    run->process.kill();
                    run->process.waitForFinished(5000);
                }
            }
        }
    }

    QString database() const { return _data.filePath(QStringLiteral("group/.database/database.db")); }
    QString documentsDatabase() const { return _data.filePath(QStringLiteral("documents/.database/database.db")); }

    Started &start(const QStringList &arguments = {})
    {
        auto run = std::make_unique<Started>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), _runtime.path());
        environment.insert(QStringLiteral("PELZU_APP_GROUP_DIR"), _data.filePath(QStringLiteral("group")));
        environment.insert(QStringLiteral("PELZU_DOCUMENTS_DIR"), _data.filePath(QStringLiteral("documents")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), _data.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), _data.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        Started *raw = run.get();
        raw->process.setProcessEnvironment(environment);
        raw->process.setProgram(QStringLiteral(PELZU_EXECUTABLE));
        raw->process.setArguments(arguments);
        QObject::connect(&raw->process, &QProcess::readyReadStandardOutput, &raw->process,
                         [raw] { raw->out += QString::fromUtf8(raw->process.readAllStandardOutput()); });
        QObject::connect(&raw->process, &QProcess::readyReadStandardError, &raw->process,
                         [raw] { raw->err += QString::fromUtf8(raw->process.readAllStandardError()); });
        raw->process.start();
        _runs.push_back(std::move(run));
        return *raw;
    }

    // Ends a run and waits for it.
    void stop(Started &run)
    {
        run.process.terminate();
        ASSERT_TRUE(run.process.waitForFinished(10000));
    }

    bool databaseAtVersion13()
    {
        if (!QFileInfo::exists(database()))
            return false;
        Sql sql(database(), SQLITE_OPEN_READONLY);
        return sql.text("PRAGMA user_version") == QStringLiteral("13");
    }

    QTemporaryDir _runtime;
    QTemporaryDir _data;
    std::vector<std::unique_ptr<Started>> _runs;
};

TEST_F(AppStartup, AFirstRunCreatesTheDatabaseAndKeepsRunning)
{
    Started &run = start();
    ASSERT_TRUE(testsupport::runUntil([&] { return databaseAtVersion13() || run.ended(); }, 60s))
        << run.err.toStdString();
    EXPECT_FALSE(run.ended()) << run.err.toStdString();
    testsupport::runFor(1s);
    EXPECT_FALSE(run.ended()) << "the window stays: " << run.err.toStdString();
    EXPECT_FALSE(run.err.contains(QStringLiteral("cannot start"))) << run.err.toStdString();
}

TEST_F(AppStartup, AnOldDatabaseInTheDocumentsFolderIsMovedAndUpgraded)
{
    ASSERT_TRUE(QDir(_data.path()).mkpath(QStringLiteral("documents/.database")));
    {
        Sql old(documentsDatabase());
        ASSERT_TRUE(old.run("CREATE TABLE devices(id INTEGER PRIMARY KEY, name TEXT, ipAddress TEXT, macAddress TEXT, "
                            "port INTEGER); INSERT INTO devices VALUES(4, 'Old', '10.0.0.9', 'AA:BB:CC:DD:EE:01', 9);"
                            "PRAGMA user_version = 4;"));
    }
    Started &run = start();
    ASSERT_TRUE(testsupport::runUntil([&] { return databaseAtVersion13() || run.ended(); }, 60s))
        << run.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(documentsDatabase()));
    Sql moved(database());
    EXPECT_EQ(moved.text("SELECT name || '/' || ipAddress || '/' || port FROM devices WHERE id = 4"),
              QStringLiteral("Old/10.0.0.9/9"));
    EXPECT_EQ(moved.text("SELECT count(*) FROM groups"), QStringLiteral("0"));
    EXPECT_FALSE(run.ended()) << run.err.toStdString();
}

TEST_F(AppStartup, ADatabaseThatCannotBeOpenedIsReportedAndLeftAlone)
{
    ASSERT_TRUE(QDir(_data.path()).mkpath(QStringLiteral("group/.database")));
    QFile garbage(database());
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    const QByteArray bytes(8192, 'x');
    garbage.write(bytes);
    garbage.close();

    Started &run = start();
    ASSERT_TRUE(
        testsupport::runUntil([&] { return run.err.contains(QStringLiteral("cannot start")) || run.ended(); }, 60s))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(database())) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("Nothing was changed"))) << run.err.toStdString();
    testsupport::runFor(500ms);
    EXPECT_FALSE(run.ended()) << "the message stays until the user closes it";
    QFile after(database());
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), bytes);
}

TEST_F(AppStartup, ALinkHandedToTheRunningInstanceWakesTheDevice)
{
    // The schema as the application makes it, then one device whose wake address is a capture on loopback.
    Started &first = start();
    ASSERT_TRUE(testsupport::runUntil([&] { return databaseAtVersion13() || first.ended(); }, 60s));
    stop(first);
    testsupport::UdpCapture capture;
    ASSERT_TRUE(capture.bind(QHostAddress(QStringLiteral("127.0.0.1"))));
    {
        Sql sql(database());
        const QByteArray insert = QStringLiteral("INSERT INTO devices(id, name, ipAddress, macAddress, port, "
                                                 "pingAddress) VALUES(7, 'Target', '127.0.0.1', "
                                                 "'AA:BB:CC:DD:EE:07', %1, '127.0.0.1')")
                                      .arg(capture.port())
                                      .toUtf8();
        ASSERT_TRUE(sql.run(insert.constData()));
    }

    // The stopped run's socket stays behind; the next instance must make its own before a link can reach it.
    const QString socket = _runtime.filePath(QStringLiteral("pelzu/deep-links.sock"));
    QFile::remove(socket);
    Started &running = start();
    ASSERT_TRUE(testsupport::runUntil([&] { return QFileInfo::exists(socket) || running.ended(); }, 60s))
        << running.err.toStdString();
    Started &second = start({QStringLiteral("pelzu://device/wake-up?deviceId=7")});
    ASSERT_TRUE(testsupport::runUntil([&] { return second.ended(); }, 30s));
    EXPECT_EQ(second.process.exitCode(), 0) << second.err.toStdString();

    QList<testsupport::CapturedDatagram> packets;
    ASSERT_TRUE(testsupport::runUntil(
        [&] {
            packets = capture.collect(100);
            return !packets.isEmpty();
        },
        30s))
        << running.err.toStdString();
    const QByteArray packet = packets.first().data;
    ASSERT_EQ(packet.size(), 102);
    EXPECT_EQ(packet.left(6), QByteArray(6, char(0xFF)));
    EXPECT_EQ(packet.mid(6, 6), QByteArray::fromHex("AABBCCDDEE07"));
    EXPECT_FALSE(running.ended());
}

} // namespace
