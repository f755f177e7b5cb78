#pragma once

#include "cubit/device_cubit/device_cubit.h"
#include "platform/channels/HostChannels.h"
#include "platform/engine/BinaryMessenger.h"
#include "platform/engine/StandardMethodCodec.h"
#include "platform/plugins/widget_reload/WidgetReload.h"
#include "services/device.service.h"
#include "services/watch.service.h"
#include "support/EventLoop.h"
#include "support/FakeDevicePinger.h"
#include "support/FakeHostResolver.h"
#include "support/RecordingHaptics.h"
#include "support/TestStores.h"
#include "support/WaitForTask.h"

#include <QStringList>

#include <memory>

namespace devicecubittest {

// What leaves the device list besides the store, in the order it was seen.
// "reload" is noted when the widget kit is asked, "sync" when the host receives
// "syncDevices" (messages reach the host in the order they were sent).
class Events
{
public:
    QStringList log;
};

class LoggingWidgetReload final : public platform::plugins::WidgetReload
{
public:
    explicit LoggingWidgetReload(std::shared_ptr<Events> events)
        : _events(std::move(events))
    {
    }
    void reloadAllTimelines() override { _events->log.append(QStringLiteral("reload")); }

private:
    std::shared_ptr<Events> _events;
};

// A real store file, fake pings, recorded haptics and widget reloads, and a
// host end of the messenger that notes "syncDevices" and never answers it.
class DeviceCubitEnvironment
{
public:
    DeviceCubitEnvironment()
        : events(std::make_shared<Events>())
        , pinger(std::make_shared<testsupport::FakeDevicePinger>())
        , haptics(std::make_shared<testsupport::RecordingHaptics>())
        , stores(nullptr, network())
    {
        auto [hostEnd, appEnd] = platform::engine::BinaryMessenger::createPair();
        host = std::move(hostEnd);
        app = std::move(appEnd);
        watch = std::make_shared<app::WatchService>(app.get());
        host->setMessageHandler(QString(platform::channels::HostChannels::watch),
                                [events = events](const QByteArray &message, const auto &) {
                                    const auto call = platform::engine::StandardMethodCodec::decodeMethodCall(message);
                                    events->log.append(call && call->method ==
                                                                   platform::channels::HostChannels::syncDevicesMethod
                                                           ? QStringLiteral("sync")
                                                           : QStringLiteral("unexpected watch call"));
                                });
        widgetReload = std::make_shared<LoggingWidgetReload>(events);
    }
    ~DeviceCubitEnvironment()
    {
        // Checks still waiting to start start now; a check that never ends would
        // keep its device's stream alive for good.
        testsupport::drainPostedEvents();
        while (pinger->waiting() > 0)
            pinger->fail();
        testsupport::drainPostedEvents();
    }

    // Stores devices 1..count named "PC <id>" with ping address 10.0.0.<id>.
    void seed(int count)
    {
        for (int id = 1; id <= count; ++id) {
            stores.db().execute(QStringLiteral("INSERT INTO devices VALUES (?, ?, ?, 'AA:BB:CC:DD:EE:FF', 9, ?, NULL)"),
                                {qint64(id), QStringLiteral("PC %1").arg(id), QStringLiteral("10.0.0.%1").arg(id),
                                 QStringLiteral("10.0.0.%1").arg(id)});
        }
    }

    // What start-up hands the cubit: every stored device, the first selected.
    app::DeviceState initialState()
    {
        app::DeviceState state{testsupport::waitForTask(stores.devices->devices()), nullptr};
        if (!state.devices.isEmpty())
            state.selectedDevice = state.devices.first();
        return state;
    }

    // What the cubit reaches: the stores' device service (or `devices`), the
    // watch through the host end, the logging widget reload and the haptics.
    app::DeviceCubit::Services services(std::shared_ptr<app::DeviceService> devices = nullptr) const
    {
        return {devices ? std::move(devices) : stores.devices, watch, widgetReload, haptics};
    }

    static app::DevicePtr device(const QString &name, qint64 lastOctet, std::optional<qint64> id = {})
    {
        const QString address = QStringLiteral("10.0.0.%1").arg(lastOctet);
        return std::make_shared<app::Device>(name, address, app::MacAddress(QStringLiteral("AA:BB:CC:DD:EE:FF")), 9,
                                             QHostAddress(address), id);
    }

    // What the stored devices reach the network with: the fake pings.
    app::DeviceNetwork network() const { return {pinger, resolver}; }

    std::shared_ptr<Events> events;
    std::shared_ptr<testsupport::FakeDevicePinger> pinger;
    std::shared_ptr<testsupport::FakeHostResolver> resolver = std::make_shared<testsupport::FakeHostResolver>();
    std::shared_ptr<testsupport::RecordingHaptics> haptics;
    testsupport::TestStores stores;
    std::unique_ptr<platform::engine::BinaryMessenger> host;
    std::unique_ptr<platform::engine::BinaryMessenger> app;
    std::shared_ptr<app::WatchService> watch;
    std::shared_ptr<LoggingWidgetReload> widgetReload;
};

} // namespace devicecubittest
