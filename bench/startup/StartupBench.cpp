// Pelzu's start as a user sees it, timed from outside the process: from just
// before the process is started to the first frame on the X display that shows
// the loaded home screen (the header's blue in the window's top-left corner;
// the loading view and every overlay have the page's background there), for
// one device, for 10,000 devices in 100 folders and for 50,000 devices in 500
// folders; then the process's resident memory half a second after that frame,
// whether it is still running then, and whether it reported running out of
// descriptors. The application runs as it would for a user, with no switch of
// its own; only its folders are temporary.
//
// Needs an X display of its own and a network namespace with nothing but
// loopback (the application checks every device's awake status at start-up):
// run-startup-bench provides both, with at most 1024 descriptors as a desktop
// session gives. Arguments: rounds per case (default 5), and a folder for a
// screenshot of each case's first frame. PELZU_BENCH_EXECUTABLE runs another
// build of Pelzu (an older one, for figures side by side).
#include "helpers/database.helper.h"
#include "helpers/sqlite.helper.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QNetworkInterface>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <vector>

namespace {

constexpr QSize windowSize{390, 844}; // the size the application opens at
constexpr QRgb headerBlue = 0xFF21A9E4;
// Against the one-device case, and resident memory, for 10,000 and 50,000 devices.
constexpr double ratioTarget10k = 1.25;
constexpr double residentTargetMiB10k = 60;
constexpr double ratioTarget50k = 2;
constexpr double residentTargetMiB50k = 120;
constexpr double perDeviceGoalKiB = 1;

int distance(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
}

// Pelzu pings every device while it starts: nothing may leave this machine.
bool onlyLoopback()
{
    const auto interfaces = QNetworkInterface::allInterfaces();
    return std::all_of(interfaces.begin(), interfaces.end(),
                       [](const QNetworkInterface &i) { return i.type() == QNetworkInterface::Loopback; });
}

// A database of the current schema in `container` with `devices` devices spread
// over `folders` folders, onboarding done and consent declined (so no overlay
// covers the home screen).
void makeDatabase(const QString &container, int devices, int folders)
{
    const QString path = QDir(container).filePath(QStringLiteral(".database/database.db"));
    QDir().mkpath(QFileInfo(path).absolutePath());
    auto db = app::openDatabase(path); // the schema as the application makes it
    app::sqlite::Transaction transaction(*db);
    auto group = db->prepare(QStringLiteral("INSERT INTO groups(id, name) VALUES (?, ?)"));
    for (int f = 1; f <= folders; ++f) {
        group.bindAll({qint64(f), QStringLiteral("Folder %1").arg(f, 3, 10, QLatin1Char('0'))});
        group.step();
        group.reset();
    }
    auto device = db->prepare(QStringLiteral("INSERT INTO devices(name, ipAddress, macAddress, port, pingAddress, "
                                             "groupId) VALUES (?, ?, ?, ?, ?, ?)"));
    for (int d = 1; d <= devices; ++d) {
        // A documentation range: inside the namespace it has no route, so every check ends at once.
        const QString address = QStringLiteral("192.0.2.%1").arg(d % 250 + 1);
        device.bindAll({QStringLiteral("Device %1").arg(d), address,
                        QStringLiteral("AA:BB:CC:%1:%2:%3")
                            .arg((d >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
                            .arg((d >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
                            .arg(d & 0xFF, 2, 16, QLatin1Char('0')),
                        qint64(9), address,
                        folders ? app::sqlite::Value(qint64(d % folders + 1)) : app::sqlite::Value()});
        device.step();
        device.reset();
    }
    db->execute(QStringLiteral("INSERT OR REPLACE INTO userData(id, onboardingComplete, wakeUpCalls, "
                               "privacyPolicyStatus) VALUES (1, 1, 0, 2)"));
    transaction.commit();
}

long residentKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

struct Case
{
    const char *name;
    int devices;
    int folders;
};

struct Sample
{
    double ms;
    long rssKiB;
    QImage frame;
    bool survived = true; // still running half a second after its first frame
    bool outOfDescriptors = false;
};

QString executable()
{
    const QString other = qEnvironmentVariable("PELZU_BENCH_EXECUTABLE");
    return other.isEmpty() ? QStringLiteral(PELZU_EXECUTABLE) : other;
}

std::optional<Sample> measure(const Case &c)
{
    QTemporaryDir data;
    QDir(data.path()).mkpath(QStringLiteral("run/pelzu"));
    const auto privateFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    QFile::setPermissions(data.filePath(QStringLiteral("run")), privateFolder);
    QFile::setPermissions(data.filePath(QStringLiteral("run/pelzu")), privateFolder);
    const QString container = data.filePath(QStringLiteral("group"));
    makeDatabase(container, c.devices, c.folders);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), data.filePath(QStringLiteral("run")));
    environment.insert(QStringLiteral("PELZU_APP_GROUP_DIR"), container);
    environment.insert(QStringLiteral("PELZU_DOCUMENTS_DIR"), data.filePath(QStringLiteral("documents")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), data.filePath(QStringLiteral("config")));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    QProcess pelzu;
    pelzu.setProcessEnvironment(environment);
    pelzu.setProgram(executable());
    // Read afterwards for signs of running out of descriptors; a file, so Pelzu never waits on a full pipe.
    const QString log = data.filePath(QStringLiteral("pelzu.log"));
    pelzu.setStandardOutputFile(log);
    pelzu.setStandardErrorFile(log, QIODevice::Append);

    // The window opens at the display's top-left corner (no window manager):
    // a few pixels of its corner tell when the home screen's first frame is there.
    QScreen *screen = QGuiApplication::primaryScreen();
    QElapsedTimer clock;
    clock.start();
    pelzu.start();
    std::optional<Sample> sample;
    while (clock.elapsed() < 20000 && pelzu.state() != QProcess::NotRunning) {
        const QImage corner = screen->grabWindow(0, 0, 0, 4, 4).toImage();
        if (!corner.isNull() && distance(corner.pixel(2, 2), headerBlue) < 40) {
            sample = Sample{double(clock.nsecsElapsed()) / 1e6, 0, {}};
            break;
        }
        QThread::usleep(200);
    }
    if (sample) {
        QThread::msleep(500);
        sample->rssKiB = residentKiB(pelzu.processId());
        sample->frame = screen->grabWindow(0, 0, 0, windowSize.width(), windowSize.height()).toImage();
        // A process that has ended (a zombie, or gone) has no resident memory to report; QProcess::state()
        // would learn of the end only from an event loop, which this one does not run here.
        sample->survived = sample->rssKiB > 0;
    }
    pelzu.terminate();
    if (!pelzu.waitForFinished(5000)) {
        pelzu.kill();
        pelzu.waitForFinished(5000);
    }
    if (sample) {
        QFile file(log);
        const QByteArray output = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        sample->outOfDescriptors =
            output.contains("Too many open files") || output.contains("EMFILE") || output.contains("errno 24");
    }
    return sample;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
        std::fprintf(stderr, "bench_startup: needs an X display of its own (run bench/startup/run-startup-bench)\n");
        return 2;
    }
    if (!onlyLoopback()) {
        std::fprintf(stderr, "bench_startup: needs a network namespace with only loopback (run "
                             "bench/startup/run-startup-bench)\n");
        return 2;
    }
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const QString shots = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    std::printf("Pelzu: %s\n", qPrintable(executable()));

    const Case cases[] = {
        {"1-device", 1, 0}, {"10000-devices-100-folders", 10000, 100}, {"50000-devices-500-folders", 50000, 500}};
    constexpr int caseCount = int(std::size(cases));
    std::vector<double> times[caseCount];
    long resident[caseCount] = {};
    bool aborted[caseCount] = {};
    bool emfile[caseCount] = {};
    // Rounds alternate between the cases, so a slower spell of the machine weighs on all.
    for (int round = 0; round < rounds; ++round) {
        for (int i = 0; i < caseCount; ++i) {
            const auto sample = measure(cases[i]);
            if (!sample) {
                std::printf("%s: the home screen never showed\n", cases[i].name);
                return 1;
            }
            times[i].push_back(sample->ms);
            resident[i] = std::max(resident[i], sample->rssKiB);
            aborted[i] = aborted[i] || !sample->survived;
            emfile[i] = emfile[i] || sample->outOfDescriptors;
            if (round == 0 && !shots.isEmpty())
                sample->frame.save(QDir(shots).filePath(QStringLiteral("startup-%1.png").arg(cases[i].name)));
        }
    }

    double medians[caseCount];
    for (int i = 0; i < caseCount; ++i) {
        medians[i] = median(times[i]);
        const auto [least, most] = std::minmax_element(times[i].begin(), times[i].end());
        std::printf("%-26s first frame: median %7.1f ms (min %7.1f, max %7.1f, %d runs); resident at most %6.1f MiB;"
                    " %s; %s\n",
                    cases[i].name, medians[i], *least, *most, rounds, resident[i] / 1024.0,
                    aborted[i] ? "ENDED EARLY" : "kept running", emfile[i] ? "RAN OUT OF DESCRIPTORS" : "no EMFILE");
    }
    const double ratio10k = medians[1] / medians[0];
    const double ratio50k = medians[2] / medians[0];
    const double mib10k = resident[1] / 1024.0;
    const double mib50k = resident[2] / 1024.0;
    const double perDeviceKiB = double(resident[2] - resident[0]) / (cases[2].devices - cases[0].devices);
    std::printf("ratio 10000/1: %.2f; ratio 50000/1: %.2f; memory per device: %.2f KiB\n", ratio10k, ratio50k,
                perDeviceKiB);
    const auto verdict = [](bool met) { return met ? "met" : "MISSED"; };
    std::printf("targets: 10000 ratio <= %.2f: %s, resident < %.0f MiB: %s; 50000 ratio < %.0f: %s, resident < %.0f "
                "MiB: %s; per device < %.0f KiB: %s\n",
                ratioTarget10k, verdict(ratio10k <= ratioTarget10k), residentTargetMiB10k,
                verdict(mib10k < residentTargetMiB10k), ratioTarget50k, verdict(ratio50k < ratioTarget50k),
                residentTargetMiB50k, verdict(mib50k < residentTargetMiB50k), perDeviceGoalKiB,
                verdict(perDeviceKiB < perDeviceGoalKiB));
    bool healthy = true;
    for (int i = 0; i < caseCount; ++i)
        healthy = healthy && !aborted[i] && !emfile[i];
    return healthy ? 0 : 1;
}
