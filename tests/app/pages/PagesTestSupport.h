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
#include "platform/plugins/haptics/Haptics.h"
#include "platform/plugins/widget_reload/WidgetReload.h"
#include "platform/ui/UiTestSupport.h"
#include "services/device.service.h"
#include "services/group.service.h"
#include "services/network.service.h"
#include "services/wake-on-lan.service.h"
#include "services/watch.service.h"
#include "support/EventLoop.h"
#include "support/FakeDevicePinger.h"
#include "support/FakeHostResolver.h"
#include "support/FakeStoreReview.h"
#include "support/RecordingWidgetReload.h"
#include "support/TestCubits.h"
#include "support/TestStores.h"
#include "support/WaitForTask.h"

#include <QHostAddress>
#include <QLabel>
#include <QScrollBar>
#include <QLocale>
#include <QStringList>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pagestest {

// What a panel page needs: the application's cubits over a real database file
// in a temporary folder, fake pings, recording plugins, and a host end of the
// messenger that answers every wake with success and notes its address.
class PagesEnvironment
{
public:
    explicit PagesEnvironment(platform::plugins::Brightness brightness = platform::plugins::Brightness::Light)
        : cubits(brightness)
        , pinger(std::make_shared<testsupport::FakeDevicePinger>())
        , _network(app::DeviceNetwork{pinger, std::make_shared<testsupport::FakeHostResolver>()})
    {
        auto [hostEnd, appEnd] = platform::engine::BinaryMessenger::createPair();
        host = std::move(hostEnd);
        appMessenger = std::move(appEnd);
        app::WatchService::instance().setMessenger(appMessenger.get());
        app::WakeOnLanService::instance().setMessenger(appMessenger.get());
        app::NetworkService::instance().setMessenger(appMessenger.get());
        host->setMessageHandler(QStringLiteral("pelzu/watch"), [](const QByteArray &, const auto &) {});
        platform::engine::MethodChannel(host.get(), QStringLiteral("pelzu/wakeOnLan"))
            .setMethodCallHandler(
                [this](const platform::engine::MethodCall &call, const platform::engine::MethodResult &result) {
                    if (const auto request = platform::channels::WakeOnLanRequest::fromArguments(call.arguments))
                        wakes.push_back(request->ipAddress.toStdString());
                    result.success(true);
                });
        platform::plugins::WidgetReload::setInstance(widgetReload);
        platform::plugins::Haptics::setInstance(cubits.haptics);

        app::CubitProvider &provider = cubits.provider;
        provider.provide<app::DeviceCubit>([this](app::CubitProvider &) {
            app::DeviceState state{testsupport::waitForTask(app::DeviceService::instance().devices()), nullptr};
            if (!state.devices.isEmpty())
                state.selectedDevice = state.devices.first();
            return std::make_unique<app::DeviceCubit>(std::move(state));
        });
        provider.provide<app::DeviceGroupCubit>([](app::CubitProvider &) {
            return std::make_unique<app::DeviceGroupCubit>(
                app::DeviceGroupState{testsupport::waitForTask(app::GroupService::instance().groups())});
        });
        provider.provide<app::DeviceCommandsCubit>([this](app::CubitProvider &p) {
            return std::make_unique<app::DeviceCommandsCubit>(localizations, p.get<app::AlertCubit>(), storeReview);
        });
        alertsSeen.reserve(8);
        platform::bloc::listener(provider.get<app::AlertCubit>(), &_context,
                                 [this](const platform::bloc::StatePtr<app::AlertState> &state) {
                                     if (state->message)
                                         alertsSeen.push_back(*state->message);
                                 });
    }

    ~PagesEnvironment()
    {
        // A check that never ends would keep its device's stream alive for good.
        pinger->failAllNow();
        testsupport::runFor(std::chrono::milliseconds(20));
        platform::plugins::Haptics::setInstance(nullptr);
        platform::plugins::WidgetReload::setInstance(nullptr);
        app::WatchService::instance().setMessenger(nullptr);
        app::WakeOnLanService::instance().setMessenger(nullptr);
        app::NetworkService::instance().setMessenger(nullptr);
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
        stores.db().execute(QStringLiteral("INSERT INTO devices (name, ipAddress, macAddress, port, pingAddress, "
                                           "groupId) VALUES (?, ?, ?, 9, ?, ?)"),
                            {name, address, mac, address,
                             groupId ? app::sqlite::Value(*groupId) : app::sqlite::Value()});
        return stores.db().lastInsertRowId();
    }

    std::vector<std::string> rows(const QString &sql) { return stores.dump(sql); }

    app::DeviceCubit &devices() { return cubits.provider.get<app::DeviceCubit>(); }
    app::DeviceGroupCubit &groups() { return cubits.provider.get<app::DeviceGroupCubit>(); }
    app::DeviceManagementCubit &pages() { return cubits.provider.get<app::DeviceManagementCubit>(); }

    // Lets stores, reloads and posted work finish.
    void settle() { testsupport::runFor(std::chrono::milliseconds(30)); }

    testsupport::TestStores stores;
    testsupport::TestCubits cubits;
    const app::AppLocalizations &localizations = app::lookupAppLocalizations(QLocale(QLocale::English));
    std::shared_ptr<testsupport::FakeDevicePinger> pinger;
    std::shared_ptr<testsupport::RecordingWidgetReload> widgetReload =
        std::make_shared<testsupport::RecordingWidgetReload>();
    std::shared_ptr<testsupport::FakeStoreReview> storeReview = std::make_shared<testsupport::FakeStoreReview>();
    std::unique_ptr<platform::engine::BinaryMessenger> host;
    std::unique_ptr<platform::engine::BinaryMessenger> appMessenger;
    std::vector<std::string> wakes;
    std::vector<QString> alertsSeen;

private:
    testsupport::ScopedDefaultDeviceNetwork _network;
    QObject _context;
    int _devices = 0;
};

} // namespace pagestest

#include "pages/device-management.page.h"

#include <QCoreApplication>
#include <QTest>
#include <QVBoxLayout>

namespace pagestest {

// A window hosting the panel's content as the home screen's panel would, phone-sized.
struct PanelWindow
{
    explicit PanelWindow(PagesEnvironment &env, QSize size = QSize(390, 740))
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
    void finish()
    {
        uitest::finishAnimations(window);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QWidget window;
    app::DeviceManagement *panel = nullptr;
};

// A tap in the middle of `widget` (or at `at`).
inline void tap(QWidget *widget, std::optional<QPoint> at = std::nullopt)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, at.value_or(widget->rect().center()));
}

} // namespace pagestest
