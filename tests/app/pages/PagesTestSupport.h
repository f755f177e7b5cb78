#pragma once

#include "cubit/alert_cubit/alert_cubit.h"
#include "cubit/device_commands_cubit/device_commands_cubit.h"
#include "cubit/device_cubit/device_cubit.h"
#include "cubit/device_group_cubit/device_group_cubit.h"
#include "cubit/device_management_cubit/device_management_cubit.h"
#include "lang/app-localizations.h"
#include "platform/bloc/Bloc.h"
#include "platform/channels/WakeOnLanRequest.h"
#include "platform/engine/BinaryMessenger.h"
#include "platform/engine/MethodChannel.h"
#include "services/app-services.h"
#include "services/device.service.h"
#include "services/group.service.h"
#include "support/AnimationDriver.h"
#include "support/EventLoop.h"
#include "support/FakeDevicePinger.h"
#include "support/FakeHostResolver.h"
#include "support/FakeWifiInfo.h"
#include "support/LookTest.h"
#include "support/RecordingWidgetReload.h"
#include "support/TestCubits.h"
#include "support/TestStores.h"
#include "support/WaitForTask.h"

#include <QHostAddress>
#include <QLabel>
#include <QLocale>
#include <QScrollBar>
#include <QStringList>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pagestest {

// What a panel page needs: the application's cubits over a real database file
// in a temporary folder, fake pings, recording plugins, and a host end of the
// messenger that answers every wake with success and notes its address.
// Rows added before the first cubit lookup are what start-up would load.
class PagesEnvironment
{
public:
    // Animation time is the test's: first made, last gone.
    testsupport::AnimationDriver animations;

    explicit PagesEnvironment(platform::plugins::Brightness brightness = platform::plugins::Brightness::Light)
        : pinger(std::make_shared<testsupport::FakeDevicePinger>())
        , _messengers(platform::engine::BinaryMessenger::createPair())
        , host(std::move(_messengers.first))
        , appMessenger(std::move(_messengers.second))
        , services(stores.appServices(appMessenger.get(),
                                      app::CorePlugins{.wifiInfo = wifi, .widgetReload = widgetReload},
                                      app::DeviceNetwork{pinger, std::make_shared<testsupport::FakeHostResolver>()}))
        , cubits(brightness, services)
    {
        host->setMessageHandler(QStringLiteral("pelzu/watch"), [](const QByteArray &, const auto &) {});
        platform::engine::MethodChannel(host.get(), QStringLiteral("pelzu/wakeOnLan"))
            .setMethodCallHandler(
                [this](const platform::engine::MethodCall &call, const platform::engine::MethodResult &result) {
                    if (const auto request = platform::channels::WakeOnLanRequest::fromArguments(call.arguments))
                        wakes.push_back(request->ipAddress.toStdString());
                    result.success(true);
                });

        // The lists as start-up loads them, read when first looked up.
        app::CubitProvider &provider = cubits.provider;
        provider.provide<app::DeviceCubit>([this](app::CubitProvider &p) {
            app::DeviceState state{testsupport::waitForTask(services.devices->devices()), nullptr};
            if (!state.devices.isEmpty())
                state.selectedDevice = state.devices.first();
            return std::make_unique<app::DeviceCubit>(
                std::move(state),
                app::DeviceCubit::Services{services.devices, services.watch, widgetReload, p.plugins().haptics});
        });
        provider.provide<app::DeviceGroupCubit>([this](app::CubitProvider &) {
            return std::make_unique<app::DeviceGroupCubit>(
                app::DeviceGroupState{testsupport::waitForTask(services.groups->groups())}, services.groups);
        });
        platform::bloc::listener(provider.get<app::AlertCubit>(), &_context,
                                 [this](const platform::bloc::StatePtr<app::AlertState> &state) {
                                     if (state->message)
                                         alertsSeen.push_back(*state->message);
                                 });
    }

    ~PagesEnvironment()
    {
        // A check that never ends would keep its device's stream alive for good.
        // Checks still queued start on later turns: fail those too, until none is left.
        for (int turn = 0; turn < 200; ++turn) {
            pinger->failAllNow();
            testsupport::runFor(std::chrono::milliseconds(20));
            if (pinger->waiting() == 0 && app::Device::awakeChecksWaitingToStart() == 0)
                break;
        }
    }

    // Before any cubit is made: stores rows straight into the file.
    qint64 addFolder(const QString &name)
    {
        stores.db().execute(QStringLiteral("INSERT INTO groups (name) VALUES (?)"), {name});
        return stores.db().lastInsertRowId();
    }
    qint64 addDevice(const QString &name, std::optional<qint64> groupId = std::nullopt,
                     const QString &mac = QStringLiteral("AA:BB:CC:DD:EE:FF"))
    {
        const int n = ++_devices; // 10.0.0.1, 10.0.0.2, ...
        const QString address = QStringLiteral("10.%1.%2.%3").arg(n >> 16).arg((n >> 8) & 255).arg(n & 255);
        stores.db().execute(
            QStringLiteral("INSERT INTO devices (name, ipAddress, macAddress, port, pingAddress, "
                           "groupId) VALUES (?, ?, ?, 9, ?, ?)"),
            {name, address, mac, address, groupId ? app::sqlite::Value(*groupId) : app::sqlite::Value()});
        return stores.db().lastInsertRowId();
    }

    std::vector<std::string> rows(const QString &sql) { return stores.dump(sql); }

    app::DeviceCubit &devices() { return cubits.provider.get<app::DeviceCubit>(); }
    app::DeviceGroupCubit &groups() { return cubits.provider.get<app::DeviceGroupCubit>(); }
    app::DeviceManagementCubit &pages() { return cubits.provider.get<app::DeviceManagementCubit>(); }

    // Lets stores, reloads and posted work finish. The stores answer from their own thread in the
    // order they were called, and an answer may make the next call of a chain (a delete, then the
    // reloads): each round waits for what was posted before it and delivers the answers.
    void settle()
    {
        testsupport::runFor(std::chrono::milliseconds(30));
        for (int round = 0; round < 5; ++round) {
            testsupport::waitForTask(stores.thread().run([] {}));
            testsupport::drainPostedEvents();
        }
    }

    testsupport::TestStores stores;
    const app::AppLocalizations &localizations = app::lookupAppLocalizations(QLocale(QLocale::English));
    std::shared_ptr<testsupport::FakeDevicePinger> pinger;
    std::shared_ptr<testsupport::RecordingWidgetReload> widgetReload =
        std::make_shared<testsupport::RecordingWidgetReload>();
    // No Wi-Fi network until a test gives one: a scan then finds nothing, at once.
    std::shared_ptr<testsupport::FakeWifiInfo> wifi =
        std::make_shared<testsupport::FakeWifiInfo>(platform::plugins::WifiAddresses{});

private:
    std::pair<std::unique_ptr<platform::engine::BinaryMessenger>, std::unique_ptr<platform::engine::BinaryMessenger>>
        _messengers;

public:
    std::unique_ptr<platform::engine::BinaryMessenger> host;
    std::unique_ptr<platform::engine::BinaryMessenger> appMessenger;
    app::AppServices services;
    testsupport::TestCubits cubits;
    std::vector<std::string> wakes;
    std::vector<QString> alertsSeen;

private:
    QObject _context;
    int _devices = 0;
};

} // namespace pagestest

#include "pages/device-management.page.h"

#include <QCoreApplication>
#include <QTest>
#include <QVBoxLayout>

namespace pagestest {

// Ends every animation and lets the pages that left go.
inline void finish(PagesEnvironment &env)
{
    env.animations.finishAll();
    testsupport::drainPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Grabs `widget` and keeps the picture under the build folder for a look.
inline QImage shot(QWidget &widget, const QString &name)
{
    const QImage image = widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    testsupport::saveScreenshot(image, QStringLiteral("app/pages"), name);
    return image;
}

inline bool near(const QColor &a, const QColor &b, int tolerance = 3)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

// A press, moves in `steps` equal parts `stepMs` apart, and a release; points in `frame`'s coordinates.
inline void drag(QWidget *target, QWidget *frame, QPoint from, QPoint to, int steps, int stepMs)
{
    auto local = [&](QPoint p) { return target->mapFromGlobal(frame->mapToGlobal(p)); };
    QTest::mousePress(target, Qt::LeftButton, {}, local(from));
    for (int i = 1; i <= steps; ++i)
        QTest::mouseMove(target, local(from + (to - from) * i / steps), stepMs);
    QTest::mouseRelease(target, Qt::LeftButton, {}, local(to), stepMs);
}

// A window hosting the panel's content as the home screen's panel would, phone-sized.
struct PanelWindow
{
    explicit PanelWindow(PagesEnvironment &environment, QSize size = QSize(390, 740))
        : env(environment)
    {
        window.resize(size);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        panel = new app::DeviceManagement(env.cubits.provider, env.localizations, *env.cubits.analytics, &window);
        layout->addWidget(panel);
        window.show();
        window.layout()->activate();
    }

    template <typename Page> Page *page() const { return qobject_cast<Page *>(panel->page()); }

    // Ends the page cross-fade and anything else animating, and lets the pages that left go.
    void finish() { pagestest::finish(env); }

    PagesEnvironment &env;
    QWidget window;
    app::DeviceManagement *panel = nullptr;
};

// A tap in the middle of `widget` (or at `at`).
inline void tap(QWidget *widget, std::optional<QPoint> at = std::nullopt)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, at.value_or(widget->rect().center()));
}

} // namespace pagestest
