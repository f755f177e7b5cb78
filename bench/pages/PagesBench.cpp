// What the folder contents page costs with 10 and with 10,000 devices, on a
// phone-sized window rendered offscreen into an image: building and painting
// the page the first time, one frame of a scroll, and one frame of a panel
// drag with the page as the sheet's content.
#include "cubit/device_management_cubit/device_management_cubit.h"
#include "helpers/database-thread.helper.h"
#include "helpers/database.helper.h"
#include "helpers/sqlite.helper.h"
#include "lang/app-localizations.h"
#include "main/app-cubits.h"
#include "main/cubit-provider.h"
#include "main/gui-window-metrics.h"
#include "pages/device-management.page.h"
#include "pages/device-panel.helper.h"
#include "pages/folder-contents.page.h"
#include "platform/engine/BinaryMessenger.h"
#include "platform/ui/SlidingPanel.h"
#include "platform/ui/SlidingPanelController.h"
#include "services/app-services.h"
#include "services/device.service.h"
#include "services/group.service.h"
#include "support/FakeAppearance.h"
#include "support/FakeUrlOpener.h"
#include "support/RecordingAnalytics.h"
#include "support/RecordingHaptics.h"
#include "support/RecordingWidgetReload.h"
#include "widgets/swipe-row-list.widget.h"

#include <QApplication>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace app;

// The window, the image and the panel all use this size, so each render covers the whole image and
// no more.
const QSize phone(390, 844);

// A database of `count` devices and the application's cubits over it, as start-up makes them.
class Fixture
{
public:
    // Order matters: the rows are committed before the services open their own connection, so the
    // start-up loads below already see every device.
    explicit Fixture(int count)
        : _messengers(platform::engine::BinaryMessenger::createPair())
    {
        const QString path = _folder.filePath(QStringLiteral("database.db"));
        _db = openDatabase(path);
        // One transaction around all the inserts, so 10,000 rows are written in a single commit.
        _db->execute(QStringLiteral("BEGIN"));
        for (int i = 1; i <= count; ++i) {
            const QString address = QStringLiteral("10.%1.%2.%3").arg(i >> 16).arg((i >> 8) & 255).arg(i & 255);
            _db->execute(QStringLiteral("INSERT INTO devices (name, ipAddress, macAddress, port, pingAddress) VALUES "
                                        "(?, ?, 'AA:BB:CC:DD:EE:FF', 9, ?)"),
                         {QStringLiteral("Computer %1").arg(i), address, address});
        }
        _db->execute(QStringLiteral("COMMIT"));
        // The lambda captures the path by value because the database thread opens its connection
        // later, after this constructor's locals are gone.
        DatabaseProvider database =
            databaseProvider(std::make_shared<DatabaseThread>([path] { return openDatabase(path); }));
        AppServices services =
            AppServices::make(_messengers.second.get(), database,
                              CorePlugins{.widgetReload = std::make_shared<testsupport::RecordingWidgetReload>()});
        // Braced initialisation evaluates left to right, so devices finish loading before groups
        // start; both are done before any cubit exists.
        StartupLoads loads{wait(services.devices->devices()), wait(services.groups->groups())};
        // The same analytics object goes to the plugins and, through the public member, to each
        // page the benchmarks build.
        const UiPlugins plugins{.haptics = std::make_shared<testsupport::RecordingHaptics>(),
                                .analytics = analytics,
                                .urlOpener = std::make_shared<testsupport::FakeUrlOpener>(),
                                .appearance =
                                    std::make_shared<testsupport::FakeAppearance>(platform::plugins::Brightness::Light),
                                .windowMetrics = std::make_shared<app::GuiWindowMetrics>()};
        provider = std::make_unique<CubitProvider>(plugins, pageFactories(services, plugins));
        // The start-up loads are moved in, so the cubits start from the already loaded devices and
        // groups.
        provideAppCubits(*provider, services, std::move(loads), localizations());
    }

    static const AppLocalizations &localizations() { return lookupAppLocalizations(QLocale(QLocale::English)); }

    std::shared_ptr<testsupport::RecordingAnalytics> analytics = std::make_shared<testsupport::RecordingAnalytics>();
    std::unique_ptr<CubitProvider> provider;

private:
    // Blocks until the task yields its value, pumping events in 10 ms slices so queued database
    // replies can arrive; if the task never completes, this never returns.
    template <typename T> static T wait(QCoro::Task<T> task)
    {
        std::optional<T> result;
        auto run = [&]() -> QCoro::Task<> { result = co_await std::move(task); };
        // Held in a named variable so the coroutine stays alive for the whole polling loop.
        QCoro::Task<> running = run();
        while (!result)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return std::move(*result);
    }

    QTemporaryDir _folder;
    std::shared_ptr<sqlite::Database> _db;
    std::pair<std::unique_ptr<platform::engine::BinaryMessenger>, std::unique_ptr<platform::engine::BinaryMessenger>>
        _messengers;
};

// The painter is destroyed on return, which ends painting before the caller reads the image.
void render(QWidget &window, QImage &image)
{
    QPainter painter(&image);
    window.render(&painter);
}

// From nothing to the first picture: the page is made, laid out and painted.
void BM_FolderContentsFirstPaint(benchmark::State &state)
{
    Fixture fixture(int(state.range(0)));
    CubitProvider &cubits = *fixture.provider;
    cubits.get<DeviceManagementCubit>(); // the cubits exist before the panel opens
    QImage image(phone, QImage::Format_ARGB32_Premultiplied);
    // Each round builds a new window and page, so every iteration pays for construction, layout
    // and the first paint.
    for (auto _ : state) {
        QWidget window;
        window.resize(phone);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new FolderContents(cubits, Fixture::localizations(), *fixture.analytics));
        window.show();
        // Forces the layout now so the page has its final geometry before it is painted.
        layout->activate();
        render(window, image);
        benchmark::DoNotOptimize(image.constBits());
        // Closing the window is not part of the first paint, so it is kept out of the timing.
        state.PauseTiming();
        window.close();
        state.ResumeTiming();
    }
}

// One frame of scrolling: the list moves three pixels and the window is painted again.
void BM_FolderContentsScrollFrame(benchmark::State &state)
{
    Fixture fixture(int(state.range(0)));
    QWidget window;
    window.resize(phone);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *page = new FolderContents(*fixture.provider, Fixture::localizations(), *fixture.analytics);
    layout->addWidget(page);
    window.show();
    layout->activate();
    // The list's own scroll bar; moving it stands in for one frame of a finger scroll.
    QScrollBar *bar = page->list()->verticalScrollBar();
    QImage image(phone, QImage::Format_ARGB32_Premultiplied);
    int step = 3;
    for (auto _ : state) {
        // Reverses direction at either end so scrolling never stalls, e.g. with maximum 100 and
        // value 99, 99 + 3 > 100 flips the step to -3 and the value goes to 96.
        if (bar->value() + step > bar->maximum() || bar->value() + step < bar->minimum())
            step = -step;
        bar->setValue(bar->value() + step);
        render(window, image);
        benchmark::DoNotOptimize(image.constBits());
    }
    // Reported once after all frames, showing how many rows the list built while scrolling this
    // many devices.
    state.counters["rows made"] = page->list()->createdRows();
}

// One frame of a panel drag with the folder contents as the sheet's content.
void BM_FolderContentsPanelDragFrame(benchmark::State &state)
{
    Fixture fixture(int(state.range(0)));
    CubitProvider &cubits = *fixture.provider;
    QWidget window;
    window.resize(phone);
    auto *panel = new platform::ui::SlidingPanel(&window);
    panel->resize(phone);
    // An empty body keeps the painting cost down to the sheet and its content.
    panel->setBody(new QWidget);
    attachDevicePanel(*panel, cubits, Fixture::localizations(), *fixture.analytics);
    // Puts the device cubit into the folder contents state so the sheet shows that page.
    cubits.get<DeviceManagementCubit>().reset(platform::bloc::makeState<FolderContentsState>());
    window.show();
    platform::ui::SlidingPanelController *controller = panel->controller();
    // Opened without animation, and the drag begun once, so each iteration measures only one drag
    // step and its paint.
    controller->open(platform::ui::Motion::Jump);
    controller->beginDrag();
    QImage image(phone, QImage::Format_ARGB32_Premultiplied);
    qreal step = 3;
    for (auto _ : state) {
        // Bounces the sheet between 0.2 and fully open, so every frame really moves it.
        if (controller->position() <= 0.2 || controller->position() >= 1)
            step = -step;
        controller->dragBy(step);
        render(window, image);
        benchmark::DoNotOptimize(image.constBits());
    }
    // Ends the drag after the timed loop.
    controller->endDrag(0);
}

} // namespace

BENCHMARK(BM_FolderContentsFirstPaint)->Arg(10)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FolderContentsScrollFrame)->Arg(10)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FolderContentsPanelDragFrame)->Arg(10)->Arg(10000)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    // Set before QApplication exists so that it picks the offscreen platform and needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Called after QApplication has taken its own arguments out of argv, so only benchmark flags
    // remain.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
