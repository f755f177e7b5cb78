#include "VncScreen.h"

#include "support/Environment.h"
#include "support/EventLoop.h"
#include "support/UdpCapture.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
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

int distance(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
}

// A colour of the brand gradient, 0xFF21A9E4 to 0xFF6152E7: the main buttons,
// the onboarding's current page bar and the header are painted with it.
bool brandColoured(QRgb pixel)
{
    const QColor from(0x21, 0xA9, 0xE4);
    const QColor to(0x61, 0x52, 0xE7);
    const qreal t = std::clamp(qreal(qRed(pixel) - from.red()) / (to.red() - from.red()), 0.0, 1.0);
    const auto along = [t](int a, int b) { return qRound(a + (b - a) * t); };
    return qAbs(qRed(pixel) - along(from.red(), to.red())) < 14 &&
           distance(pixel, qRgb(along(from.red(), to.red()), along(from.green(), to.green()),
                                along(from.blue(), to.blue()))) < 40;
}

struct Run
{
    int from;
    int to; // inclusive
    int length() const { return to - from + 1; }
};

// The runs of pixels for which `matches` holds along a line of `count` pixels.
QList<Run> runs(int count, const std::function<bool(int)> &matches)
{
    QList<Run> found;
    int start = -1;
    for (int i = 0; i <= count; ++i) {
        const bool match = i < count && matches(i);
        if (match && start < 0)
            start = i;
        if (!match && start >= 0) {
            found.append(Run{start, i - 1});
            start = -1;
        }
    }
    return found;
}

// A main button (a pill 47 high, 160 wide, in the brand gradient) crossing
// column `x`: the first vertical run of brand colour as high as the button
// there. Pictures in the same colours are taller or thinner.
std::optional<Run> brandButton(const QImage &image, int x)
{
    for (const Run &run : runs(image.height(), [&](int y) { return brandColoured(image.pixel(x, y)); })) {
        if (run.length() >= 40 && run.length() <= 55)
            return run;
    }
    return std::nullopt;
}

// Whether a row below `top` holds the onboarding's page indicator: one bar
// about 24 wide in the brand gradient beside four about 16 wide in flat grey.
bool pageIndicatorBelow(const QImage &image, int top)
{
    const QRgb grey = qRgb(0xD3, 0xD2, 0xD4);
    for (int y = std::max(top, 0); y < image.height(); ++y) {
        const auto current = runs(image.width(), [&](int x) { return brandColoured(image.pixel(x, y)); });
        const auto others = runs(image.width(), [&](int x) { return distance(image.pixel(x, y), grey) < 20; });
        const auto wide = [](int low, int high) {
            return [=](const Run &run) { return run.length() >= low && run.length() <= high; };
        };
        if (std::count_if(current.begin(), current.end(), wide(20, 28)) == 1 &&
            std::count_if(others.begin(), others.end(), wide(12, 20)) == 4)
            return true;
    }
    return false;
}

// The home screen shows when the header's blue fills the top-left corner:
// every overlay and the loading view have the page's background there.
bool homeShown(const QImage &image)
{
    return distance(image.pixel(2, 2), qRgb(0x21, 0xA9, 0xE4)) < 40;
}

QString saveShot(const QImage &image, const QString &name)
{
    QDir dir(qEnvironmentVariable("PELZU_TEST_BINARY_DIR", QDir::tempPath()));
    dir.mkpath(QStringLiteral("screenshots"));
    const QString path = dir.filePath(QStringLiteral("screenshots/startup-") + name + QStringLiteral(".png"));
    image.save(path);
    return path;
}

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

    // Starts Pelzu, through `wrapper` (a program and its arguments, Pelzu's path and arguments
    // appended) when one is given.
    Started &start(const QStringList &arguments = {}, const QStringList &wrapper = {})
    {
        auto run = std::make_unique<Started>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), _runtime.path());
        environment.insert(QStringLiteral("PELZU_APP_GROUP_DIR"), _data.filePath(QStringLiteral("group")));
        environment.insert(QStringLiteral("PELZU_DOCUMENTS_DIR"), _data.filePath(QStringLiteral("documents")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), _data.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), _data.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), _platform);
        Started *raw = run.get();
        raw->process.setProcessEnvironment(environment);
        if (wrapper.isEmpty()) {
            raw->process.setProgram(QStringLiteral(PELZU_EXECUTABLE));
            raw->process.setArguments(arguments);
        } else {
            raw->process.setProgram(wrapper.first());
            raw->process.setArguments(wrapper.mid(1) + QStringList{QStringLiteral(PELZU_EXECUTABLE)} + arguments);
        }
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

    // Starts Pelzu on Qt's VNC platform, a phone-sized screen that `screen`
    // then sees and clicks from outside the process.
    Started &startOnScreen(startuptest::VncScreen &screen)
    {
        QTcpServer probe; // a port free at this moment
        EXPECT_TRUE(probe.listen(QHostAddress(QHostAddress::LocalHost), 0));
        const quint16 port = probe.serverPort();
        probe.close();
        _platform = QStringLiteral("vnc:size=%1x%2:port=%3").arg(screenSize.width()).arg(screenSize.height()).arg(port);
        Started &run = start();
        EXPECT_TRUE(screen.connect(port, 60s)) << run.err.toStdString();
        return run;
    }

    QString _platform = QStringLiteral("offscreen");
    QTemporaryDir _runtime;
    QTemporaryDir _data;
    std::vector<std::unique_ptr<Started>> _runs;

    static constexpr QSize screenSize{390, 844};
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

// Two Apps on one database would each write their own idea of it: a second start without a link
// leaves the window to the running one.
TEST_F(AppStartup, ASecondStartWithoutALinkLeavesItToTheRunningOne)
{
    const QString socket = _runtime.filePath(QStringLiteral("pelzu/deep-links.sock"));
    Started &running = start();
    ASSERT_TRUE(testsupport::runUntil(
        [&] { return (databaseAtVersion13() && QFileInfo::exists(socket)) || running.ended(); }, 60s))
        << running.err.toStdString();
    Started &second = start();
    ASSERT_TRUE(testsupport::runUntil([&] { return second.ended(); }, 30s)) << second.err.toStdString();
    EXPECT_EQ(second.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.process.exitCode(), 0) << second.err.toStdString();
    EXPECT_TRUE(second.err.isEmpty()) << second.err.toStdString();
    testsupport::runFor(300ms);
    EXPECT_FALSE(running.ended()) << running.err.toStdString();
}

// Runs a program in a mount namespace of its own where `folder` is mounted read-only: only there,
// whoever runs the test, root included, cannot write it.
QStringList readOnlyFolderWrapper(const QString &folder)
{
    QStringList wrapper{QStringLiteral("unshare"), QStringLiteral("--mount")};
    if (!testsupport::isRoot())
        wrapper << QStringLiteral("--map-root-user");
    wrapper << QStringLiteral("sh") << QStringLiteral("-c")
            << QStringLiteral(R"(mount --bind "$0" "$0" && mount -o remount,bind,ro "$0" && exec "$@")") << folder;
    return wrapper;
}

bool canMountReadOnly()
{
    QTemporaryDir folder;
    return QProcess::execute(readOnlyFolderWrapper(folder.path()).first(), readOnlyFolderWrapper(folder.path()).mid(1)
                                                                               << QStringLiteral("true")) == 0;
}

// A container that cannot be written fails the start with the message window, whichever journal the
// file uses, instead of starting and losing every later change unseen.
TEST_F(AppStartup, AReadOnlyContainerFailsTheStart)
{
    PELZU_REQUIRE_OR_SKIP(canMountReadOnly(), "needs a mount namespace (root, or user namespaces)");
    for (const char *journal : {"DELETE", "WAL"}) {
        SCOPED_TRACE(journal);
        QDir(_data.filePath(QStringLiteral("group"))).removeRecursively();
        ASSERT_TRUE(QDir(_data.path()).mkpath(QStringLiteral("group")));
        Started &first = start();
        ASSERT_TRUE(testsupport::runUntil([&] { return databaseAtVersion13() || first.ended(); }, 60s))
            << first.err.toStdString();
        stop(first);
        {
            Sql sql(database());
            ASSERT_EQ(sql.text((QByteArray("PRAGMA journal_mode = ") + journal).constData()),
                      QString::fromLatin1(journal).toLower());
        }
        QFile file(database());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();

        Started &run = start({}, readOnlyFolderWrapper(_data.filePath(QStringLiteral("group"))));
        ASSERT_TRUE(
            testsupport::runUntil([&] { return run.err.contains(QStringLiteral("cannot start")) || run.ended(); }, 60s))
            << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(database())) << run.err.toStdString();
        testsupport::runFor(300ms);
        EXPECT_FALSE(run.ended()) << "the message stays until the user closes it";
        stop(run);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), before);
    }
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

// The screen once it has settled and `shows` holds for it (or `run` ends, or a
// minute passes); the last frame seen.
QImage waitForScreen(startuptest::VncScreen &screen, Started &run, const std::function<bool(const QImage &)> &shows)
{
    QImage frame;
    QImage previous;
    const QDeadlineTimer deadline(60s);
    for (;;) {
        if (auto grabbed = screen.grab()) {
            previous = frame;
            frame = *grabbed;
        }
        // Still, so no overlay is half-way through its slide.
        const bool settled = !frame.isNull() && frame == previous;
        if ((settled && shows(frame)) || run.ended() || deadline.hasExpired())
            return frame;
        testsupport::runFor(100ms);
    }
}

// As a user meets it: the first run covers the home screen with the onboarding
// and, under it, the consent sheet; leaving both (Skip, Accept) shows the home
// screen and stores the answers, so a second run shows the home screen at once.
TEST_F(AppStartup, AFirstRunOpensOnboardingAndConsentALaterRunNeither)
{
    // Qt's VNC server listens on every interface: only inside a network namespace of the test's own.
    PELZU_REQUIRE_ISOLATED_NETWORK();
    const auto stored = [this](const char *column) {
        Sql sql(database(), SQLITE_OPEN_READONLY);
        return sql.text((QByteArray("SELECT ") + column + " FROM userData WHERE id = 1").constData());
    };
    const int column = screenSize.width() / 2 - 60; // inside a main button, clear of its label
    {
        startuptest::VncScreen screen;
        Started &first = startOnScreen(screen);
        ASSERT_FALSE(screen.size().isEmpty());

        // The onboarding's first page: its Next button and the page indicator, over the home screen.
        QImage frame = waitForScreen(screen, first, [&](const QImage &image) {
            const auto next = brandButton(image, column);
            return next && pageIndicatorBelow(image, next->to + 60);
        });
        saveShot(frame, QStringLiteral("first-run-onboarding"));
        const auto next = brandButton(frame, column);
        ASSERT_TRUE(next) << first.err.toStdString();
        ASSERT_FALSE(homeShown(frame));

        // Skip lies 24 below the button. The consent sheet was under the onboarding all along.
        ASSERT_TRUE(screen.click({screenSize.width() / 2, next->to + 24 + 10}));
        frame = waitForScreen(screen, first, [&](const QImage &image) {
            const auto button = brandButton(image, column);
            return button && !pageIndicatorBelow(image, 0) && !homeShown(image) &&
                   stored("onboardingComplete") == QStringLiteral("1");
        });
        saveShot(frame, QStringLiteral("first-run-consent"));
        ASSERT_FALSE(homeShown(frame)) << "the consent sheet stays over the home screen";
        EXPECT_EQ(stored("onboardingComplete"), QStringLiteral("1"));
        const auto consent = stored("privacyPolicyStatus");
        EXPECT_TRUE(consent == QStringLiteral("NULL") || consent == QStringLiteral("0")) << "still to be answered";
        const auto accept = brandButton(frame, column);
        ASSERT_TRUE(accept);
        ASSERT_FALSE(pageIndicatorBelow(frame, 0));

        // Accept uncovers the home screen and is stored.
        ASSERT_TRUE(screen.click({screenSize.width() / 2, (accept->from + accept->to) / 2}));
        frame = waitForScreen(screen, first, [&](const QImage &image) {
            return homeShown(image) && stored("privacyPolicyStatus") == QStringLiteral("1");
        });
        saveShot(frame, QStringLiteral("first-run-home"));
        EXPECT_TRUE(homeShown(frame));
        EXPECT_EQ(stored("privacyPolicyStatus"), QStringLiteral("1"));
        stop(first);
    }

    // The same files again: the home screen from the first frame on, and no overlay later.
    startuptest::VncScreen screen;
    Started &second = startOnScreen(screen);
    QImage frame = waitForScreen(screen, second, homeShown);
    ASSERT_TRUE(homeShown(frame)) << second.err.toStdString();
    testsupport::runFor(1s);
    const auto later = screen.grab();
    ASSERT_TRUE(later);
    saveShot(*later, QStringLiteral("second-run"));
    EXPECT_TRUE(homeShown(*later));
    EXPECT_FALSE(pageIndicatorBelow(*later, screenSize.height() / 2));
    EXPECT_FALSE(second.ended()) << second.err.toStdString();
}

} // namespace
