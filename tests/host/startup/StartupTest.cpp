/*
 * Starts the Pelzu executable as a child process from a temporary install folder and checks what
 * it prints, sends and exits with. PelzuInstall builds each install and its private environment
 * before the process starts. run() drives the event loop until the child ends, and only then is
 * its output read. A test library loaded as App reports the host's plugins and the host's answers
 * on stdout. A missing or entry-less library must end Pelzu with code 1 and a reason on stderr,
 * and an unusable runtime folder must be named on stderr.
 */
#include "platform/widgetkit/WidgetHostMessage.h"

#include "support/EventLoop.h"
#include "support/UdpCapture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// Pelzu loads App from its own folder: each test gets a folder holding a copy
// of the executable and, when it wants one, a library under App's name.
class PelzuInstall
{
public:
    // With an empty appLibrary no libApp.so is copied, which the failure tests rely on. ok() is
    // false when either copy, the runtime folder's creation or its chmod to owner-only fails; the
    // && chain stops at the first failure.
    explicit PelzuInstall(const QString &appLibrary = {})
    {
        const QString executable = _folder.filePath(QStringLiteral("Pelzu"));
        _ok = QFile::copy(QStringLiteral(PELZU_EXECUTABLE), executable) &&
              (appLibrary.isEmpty() || QFile::copy(appLibrary, _folder.filePath(QStringLiteral("libApp.so"))));
        // Private runtime and data folders, so nothing of the user's is touched.
        _ok = _ok && QDir(_runtime.path()).mkpath(QStringLiteral("pelzu")) &&
              ::chmod(QFile::encodeName(runtimeFolder()).constData(), 0700) == 0;
        // Starts from the test's own environment and overrides only the folders Pelzu reads, plus
        // the offscreen Qt platform so the child can create windows without a display.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), _runtime.path());
        environment.insert(QStringLiteral("PELZU_APP_GROUP_DIR"), _data.filePath(QStringLiteral("group")));
        environment.insert(QStringLiteral("PELZU_DOCUMENTS_DIR"), _data.filePath(QStringLiteral("documents")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), _data.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        _process.setProcessEnvironment(environment);
        // The copy is run, not PELZU_EXECUTABLE itself, so the libApp.so Pelzu looks for beside
        // itself is the one in this temporary folder.
        _process.setProgram(executable);
    }

    bool ok() const { return _ok; }
    // The pelzu subfolder of the private XDG_RUNTIME_DIR; the widget-host socket path is derived
    // from it.
    QString runtimeFolder() const { return _runtime.filePath(QStringLiteral("pelzu")); }
    QProcess &process() { return _process; }

    // Only affects the next start, since QProcess applies its environment when the process is
    // started.
    void setEnvironment(const QString &name, const QString &value)
    {
        QProcessEnvironment environment = _process.processEnvironment();
        environment.insert(name, value);
        _process.setProcessEnvironment(environment);
    }

    // Runs Pelzu (with a deep link it does not read yet) to its end; false when it did not end in time.
    bool run()
    {
        _process.setArguments({QStringLiteral("pelzu://device/select?deviceId=3")});
        _process.start();
        // Returns false if the child is still running after 60 seconds; the destructor then kills
        // it.
        return testsupport::runUntil([&] { return _process.state() == QProcess::NotRunning; }, 60s);
    }

    QStringList outputLines()
    {
        // Reads everything buffered so far, so a second call returns only newer output;
        // SkipEmptyParts keeps the trailing newline from adding an empty entry.
        return QString::fromUtf8(_process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    }

    ~PelzuInstall()
    {
        // The destructor body runs before any member is destroyed, so the child is dead before the
        // temporary folders it uses are removed.
        if (_process.state() != QProcess::NotRunning) {
            _process.kill();
            _process.waitForFinished();
        }
    }

private:
    // Declared before _process, so they are destroyed after it.
    QTemporaryDir _folder;
    QTemporaryDir _runtime;
    QTemporaryDir _data;
    QProcess _process;
    bool _ok = false;
};

} // namespace

TEST(PelzuStartup, RunsAppWhoseCallsTheHostAnswers)
{
    PelzuInstall pelzu(QStringLiteral(PELZU_STARTUP_TEST_APP));
    ASSERT_TRUE(pelzu.ok());
    testsupport::UdpCapture capture;
    ASSERT_TRUE(capture.bind(QHostAddress::LocalHost));
    // StartupTestApp reads this port for its wakeOnLan call, so the magic packet lands in this
    // capture.
    pelzu.setEnvironment(QStringLiteral("PELZU_TEST_WAKE_PORT"), QString::number(capture.port()));

    // A widget host of our own where Pelzu looks for one.
    QLocalServer widgetHost;
    // Listening before run() ensures the server exists when the App asks for a reload of all
    // controls.
    ASSERT_TRUE(widgetHost.listen(platform::widgetkit::WidgetHostSocket::path(pelzu.runtimeFolder())));
    QByteArray reloads;
    QObject::connect(&widgetHost, &QLocalServer::newConnection, &widgetHost, [&] {
        // Loops because several connections may be pending per signal; each socket is the context
        // of its own lambda, so the lambda goes away with the socket, and all bytes from every
        // connection are appended to reloads.
        while (QLocalSocket *connection = widgetHost.nextPendingConnection())
            QObject::connect(connection, &QLocalSocket::readyRead, connection,
                             [&reloads, connection] { reloads += connection->readAll(); });
    });

    ASSERT_TRUE(pelzu.run());
    // Read once, before the checks, so the same text can accompany any failure.
    const QString errors = QString::fromUtf8(pelzu.process().readAllStandardError());
    EXPECT_EQ(pelzu.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(pelzu.process().exitCode(), 0) << errors.toStdString();

    const QStringList lines = pelzu.outputLines();
    const QStringList expected{
        QStringLiteral("plugins: DeepLinksPlugin,ConnectivityPlugin,DeviceInfoPlugin,ExternalStoragePathsPlugin,"
                       "FilePickerPlugin,AnalyticsPlugin,AnalyticsCorePlugin,CrashReportingPlugin,"
                       "AppGroupDirectoryPlugin,SplashScreenPlugin,WidgetReloadPlugin,StoreReviewPlugin,"
                       "WifiInfoPlugin,PackageInfoPlugin,PermissionsPlugin,SqlitePlugin,UrlOpenerPlugin,"
                       "HapticFeedback,PlatformBrightness"),
        QStringLiteral("watch session: listening"),
        QStringLiteral("wakeOnLan: true"),
        QStringLiteral("syncDevices: true"),
        QStringLiteral("reloadAllControls: true"),
    };
    EXPECT_EQ(lines, expected) << errors.toStdString();

    const auto &datagrams = capture.collect();
    ASSERT_EQ(datagrams.size(), 1);
    // 102 bytes is six 0xff bytes plus sixteen copies of the six-byte MAC: 6 + 16 × 6.
    EXPECT_EQ(datagrams[0].data.size(), 102);
    // The reload message may still be in the socket when the child has ended, so the event loop
    // runs up to 5 seconds for it.
    EXPECT_TRUE(testsupport::runUntil([&] { return !reloads.isEmpty(); }, 5s));
    EXPECT_EQ(reloads, platform::widgetkit::encode(platform::widgetkit::WidgetHostMessage::reloadAllControls));
}

TEST(PelzuStartup, FailsClearlyWithoutAnAppLibrary)
{
    struct Case
    {
        const char *what;
        QString library;
        const char *reason;
    };
    // Both cases expect the same generic stderr line plus a case-specific reason: the missing
    // file, or the missing pelzu_app_main symbol.
    const std::vector<Case> cases{
        {"no libApp.so", QString(), "libApp.so: no such file"},
        {"a library without App's entry point", QStringLiteral(PELZU_STARTUP_NOT_AN_APP), "pelzu_app_main"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PelzuInstall pelzu(c.library);
        ASSERT_TRUE(pelzu.ok());
        ASSERT_TRUE(pelzu.run());
        EXPECT_EQ(pelzu.process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(pelzu.process().exitCode(), 1);
        const QString errors = QString::fromUtf8(pelzu.process().readAllStandardError());
        EXPECT_TRUE(errors.contains(QLatin1String("cannot start the application library"))) << errors.toStdString();
        EXPECT_TRUE(errors.contains(QLatin1String(c.reason))) << errors.toStdString();
        // No App code ran, so nothing reached stdout.
        EXPECT_TRUE(pelzu.outputLines().isEmpty());
    }
}

// Links opened later and the watch reach Pelzu through its runtime folder; when none can be
// made, Pelzu says so (and where) instead of going on silently. A TMPDIR that names no folder
// is not swapped for another place.
TEST(PelzuStartup, SaysWhenLinksAndTheWatchCannotReachIt)
{
    PelzuInstall pelzu; // no App: Pelzu ends right after setting up its sockets
    ASSERT_TRUE(pelzu.ok());
    QProcessEnvironment environment = pelzu.process().processEnvironment();
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    // With XDG_RUNTIME_DIR removed, Pelzu falls back to TMPDIR/pelzu-<uid>; pointing TMPDIR at a
    // folder that does not exist makes that creation fail.
    environment.insert(QStringLiteral("TMPDIR"), QStringLiteral("/nonexistent-pelzu-tmp"));
    pelzu.process().setProcessEnvironment(environment);
    ASSERT_TRUE(pelzu.run());
    const QString errors = QString::fromUtf8(pelzu.process().readAllStandardError());
    EXPECT_TRUE(errors.contains(QStringLiteral("Pelzu: links opened later and the watch cannot reach this Pelzu: "
                                               "/nonexistent-pelzu-tmp/pelzu-%1: cannot create folder")
                                    .arg(::geteuid())))
        << errors.toStdString();
    // No pelzu-<uid> may appear at the filesystem root, which is where an empty TMPDIR prefix
    // would have put it.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/pelzu-%1").arg(::geteuid())));
}
