// One awake-status check round over a long device list, as Pelzu runs it: App's
// device list (DeviceCubit, over its real store) and the host's ping handlers
// joined by the engine's messenger in one process, on one UI thread. While the
// round runs, a thread posts a click every 10 ms to a button in a shown window;
// the click's latency is from the moment it was posted to the moment the button
// reports it, so a UI thread held up by the round shows in full. Also measured:
// the process's CPU time from the start of the round until every device has
// its answer, and the most descriptors the process held meanwhile.
//
// A third of the devices answer (loopback addresses), a third have no route,
// and a third are silent until their time-out (60 s) when the namespace has the
// silent link of run-check-round-bench; otherwise that third has no route too.
// Targets: click latency p99 within 50 ms; CPU per round below 2 s; fewer than
// 100 descriptors whatever the number of devices.
#include "cubit/device_cubit/device_cubit.h"
#include "helpers/database.helper.h"
#include "helpers/sqlite.helper.h"
#include "host/AppDelegate.h"
#include "host/PlatformPlugins.h"
#include "platform/engine/Engine.h"
#include "platform/plugins/PluginClassNames.h"
#include "platform/plugins/app_group_directory/AppGroupDirectory.h"
#include "platform/plugins/deep_links/LinuxDeepLinks.h"
#include "platform/plugins/haptics/Haptics.h"
#include "platform/plugins/widget_reload/WidgetReload.h"
#include "platform/widgetkit/WidgetReloadClient.h"
#include "services/app-services.h"
#include "services/device.service.h"
#include "support/IsolatedBench.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMouseEvent>
#include <QNetworkInterface>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto clickInterval = std::chrono::milliseconds(10);
constexpr auto roundLimit = std::chrono::seconds(90);
constexpr double latencyTargetMs = 50;
constexpr double cpuTargetS = 2;
constexpr int descriptorTarget = 100;

class NoHaptics final : public platform::plugins::Haptics
{
public:
    void selectionClick() override {}
    void heavyImpact() override {}
};

class NoWidgetReload final : public platform::plugins::WidgetReload
{
public:
    void reloadAllTimelines() override {}
};

bool hasSilentLink()
{
    for (const QNetworkInterface &i : QNetworkInterface::allInterfaces()) {
        for (const QNetworkAddressEntry &entry : i.addressEntries()) {
            if (entry.ip() == QHostAddress(QStringLiteral("198.18.0.1")))
                return true;
        }
    }
    return false;
}

void makeDevices(const QString &path, int count, bool silent)
{
    const auto db = app::openDatabase(path);
    app::sqlite::Transaction transaction(*db);
    auto insert = db->prepare(QStringLiteral("INSERT INTO devices(name, ipAddress, macAddress, port, pingAddress) "
                                             "VALUES (?, ?, ?, ?, ?)"));
    for (int d = 0; d < count; ++d) {
        QString address;
        if (d % 3 == 0)
            address = QStringLiteral("127.0.%1.%2").arg(d / 250 % 250).arg(d % 250 + 1);
        else if (d % 3 == 2 && silent)
            address = QStringLiteral("198.18.%1.%2").arg(d / 250 % 250 + 1).arg(d % 250 + 1);
        else
            address = QStringLiteral("192.0.2.%1").arg(d % 250 + 1);
        insert.bindAll(
            {QStringLiteral("Device %1").arg(d), address, QStringLiteral("AA:BB:CC:DD:EE:FF"), qint64(9), address});
        insert.step();
        insert.reset();
    }
    transaction.commit();
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The calling thread's CPU time, to the nanosecond (getrusage counts threads by ticks).
double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

int openDescriptors()
{
    int count = 0;
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator("/proc/self/fd", error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error))
        ++count;
    return count;
}

// A click as the window system would deliver it: a press and a release on the
// button, sent when the UI thread gets to the event.
class ClickEvent final : public QEvent
{
public:
    static inline const Type type = Type(QEvent::registerEventType());
    explicit ClickEvent(Clock::time_point postedAt)
        : QEvent(type)
        , posted(postedAt)
    {
    }
    Clock::time_point posted;
};

class ClickTarget final : public QObject
{
public:
    explicit ClickTarget(QPushButton *button)
        : _button(button)
    {
        connect(button, &QPushButton::clicked, this, [this] {
            latenciesMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - _posted).count());
        });
    }

    bool event(QEvent *event) override
    {
        if (event->type() != ClickEvent::type)
            return QObject::event(event);
        _posted = static_cast<ClickEvent *>(event)->posted;
        const double cpuBefore = threadCpuSeconds();
        const QPointF centre = QRectF(_button->rect()).center();
        QMouseEvent press(QEvent::MouseButtonPress, centre, _button->mapToGlobal(centre), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, centre, _button->mapToGlobal(centre), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(_button, &press);
        QApplication::sendEvent(_button, &release);
        cpuS += threadCpuSeconds() - cpuBefore;
        return true;
    }

    std::vector<double> latenciesMs;
    // The UI thread's CPU time spent on the clicks themselves (the button repaints on each).
    double cpuS = 0;

private:
    QPushButton *_button;
    Clock::time_point _posted;
};

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(double(values.size()) * p))];
}

} // namespace

int main(int argc, char **argv)
{
    if (!bench::inIsolatedNetworkNamespace()) {
        std::fprintf(stderr, "bench_check_round: run it through bench/check_round/run-check-round-bench\n");
        return 1;
    }
    QApplication application(argc, argv);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    const bool silent = hasSilentLink();

    QTemporaryDir data;
    qputenv("PELZU_APP_GROUP_DIR", data.path().toUtf8());
    const QString path = QDir(data.path()).filePath(QString(app::databaseFilePath));
    makeDevices(path, count, silent);

    platform::engine::Engine engine;
    host::installLinuxPlugins(std::make_shared<platform::plugins::LinuxDeepLinks>());
    host::AppDelegate delegate({{}, [] {}, platform::widgetkit::WidgetReloadClient(data.path())});
    delegate.didInitializeImplicitEngine(engine);
    const app::AppGroupDirectoryPtr directory = engine.pluginRegistry().plugin<platform::plugins::AppGroupDirectory>(
        QString(platform::plugins::PluginClassNames::appGroupDirectory));
    app::AppServices services =
        app::AppServices::make(&engine.appMessenger(), app::databaseProvider(app::database(directory)), {});
    const QList<app::DevicePtr> devices = QCoro::waitFor(services.devices->devices());

    QPushButton button(QStringLiteral("Tap"));
    button.resize(200, 80);
    button.show();
    ClickTarget target(&button);

    std::atomic<bool> stop = false;
    std::atomic<int> mostDescriptors = openDescriptors();
    // The clicking thread's own CPU time (posting, reading /proc/self/fd) is the bench's, not Pelzu's.
    std::atomic<double> posterCpuS = 0;
    std::thread poster([&] {
        const double startCpu = threadCpuSeconds();
        auto next = Clock::now();
        while (!stop) {
            QCoreApplication::postEvent(&target, new ClickEvent(Clock::now()));
            mostDescriptors = std::max(mostDescriptors.load(), openDescriptors());
            next += clickInterval;
            std::this_thread::sleep_until(next);
        }
        posterCpuS = threadCpuSeconds() - startCpu;
    });

    const double cpuBefore = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    // The cubit starts the round as it does at start-up.
    app::DeviceCubit cubit(app::DeviceState{devices, devices.isEmpty() ? nullptr : devices.first()},
                           app::DeviceCubit::Services{services.devices, services.watch,
                                                      std::make_shared<NoWidgetReload>(),
                                                      std::make_shared<NoHaptics>()});
    const auto settled = [&] {
        return std::none_of(devices.begin(), devices.end(), [](const app::DevicePtr &device) {
            return device->awakeStatus().value().status == app::DeviceAwakeStatusEnum::PENDING;
        });
    };
    // Wait in the event loop, looking every 50 ms: a loop of processEvents() calls would
    // spin the main thread and count its own polling as the round's CPU time.
    QEventLoop round;
    QTimer look;
    look.setInterval(50);
    QObject::connect(&look, &QTimer::timeout, &round, [&] {
        if (settled() || wall.elapsed() >= std::chrono::milliseconds(roundLimit).count())
            round.quit();
    });
    look.start();
    round.exec();
    const double roundS = double(wall.elapsed()) / 1000;
    const double processCpuS = cpuSeconds() - cpuBefore;
    const bool finished = settled();
    stop = true;
    poster.join();
    const double cpuS = processCpuS - posterCpuS - target.cpuS;
    QCoreApplication::processEvents();

    int awake = 0;
    int notAwake = 0;
    for (const app::DevicePtr &device : devices) {
        const auto status = device->awakeStatus().value().status;
        awake += status == app::DeviceAwakeStatusEnum::AWAKE;
        notAwake += status == app::DeviceAwakeStatusEnum::NOT_AWAKE;
    }
    const double p50 = percentile(target.latenciesMs, 0.5);
    const double p99 = percentile(target.latenciesMs, 0.99);
    const double most =
        target.latenciesMs.empty() ? 0 : *std::max_element(target.latenciesMs.begin(), target.latenciesMs.end());
    std::printf("%d devices (%s): round %s in %.1f s; awake %d, not awake %d\n", count,
                silent ? "a third answer, a third no route, a third silent" : "a third answer, two thirds no route",
                finished ? "ended" : "DID NOT END", roundS, awake, notAwake);
    std::printf("clicks: %zu, latency median %.1f ms, p99 %.1f ms, longest %.1f ms\n", target.latenciesMs.size(), p50,
                p99, most);
    std::printf("CPU time of the round: %.2f s (left out: the clicking thread's %.2f s and the clicks' own %.2f s); "
                "most open descriptors: %d\n",
                cpuS, posterCpuS.load(), target.cpuS, mostDescriptors.load());
    std::printf("targets: p99 <= %.0f ms: %s; CPU < %.0f s: %s; descriptors < %d: %s\n", latencyTargetMs,
                p99 <= latencyTargetMs ? "met" : "MISSED", cpuTargetS, cpuS < cpuTargetS ? "met" : "MISSED",
                descriptorTarget, mostDescriptors.load() < descriptorTarget ? "met" : "MISSED");
    return finished ? 0 : 1;
}
