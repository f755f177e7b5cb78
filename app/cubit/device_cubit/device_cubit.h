#pragma once

#include "cubit/device_cubit/device_state.h"
#include "platform/bloc/Cubit.h"
#include "services/device.service.h"
#include "services/watch.service.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QTimer>

#include <chrono>
#include <memory>

namespace platform::plugins {
class Haptics;
class WidgetReload;
} // namespace platform::plugins

namespace app {

// The device list, the selection and the awake-status polling.
//
// After every change of the list (add, edit, delete, and their list forms) the
// widget timelines are reloaded and the watch is synced, waiting for neither,
// then the list is reloaded from the store. A store failure fails the call:
// nothing is published, reloaded or synced.
class DeviceCubit final : public platform::bloc::Cubit<DeviceState>
{
public:
    static constexpr std::chrono::milliseconds defaultAwakeStatusInterval{std::chrono::seconds(120)};

    // What a device list reaches besides its state.
    struct Services
    {
        std::shared_ptr<DeviceService> devices;
        std::shared_ptr<WatchService> watch;
        std::shared_ptr<platform::plugins::WidgetReload> widgetReload;
        std::shared_ptr<platform::plugins::Haptics> haptics;
    };

    // `initialState` holds what start-up loaded (the first device selected);
    // every one of `services` is needed. Starts polling at once: every device
    // now, then every `awakeStatusInterval`.
    DeviceCubit(DeviceState initialState, Services services,
                std::chrono::milliseconds awakeStatusInterval = defaultAwakeStatusInterval, QObject *parent = nullptr);

    // Reloads the list (new Device objects), starts a check of each new device
    // and publishes it. The selection follows the selected device's id; without
    // a selection, or when that id is gone, the first device is selected.
    // Overlapping reloads publish in the order they were started: one that
    // completes after a later one has published is dropped, so an older read of
    // the store never replaces a newer one.
    QCoro::Task<> loadDevices();

    // The store operation, then the change sequence. The device's values are
    // read before the call returns.
    QCoro::Task<> addDevice(const Device &device);
    QCoro::Task<> editDevice(const Device &device);
    QCoro::Task<> deleteDevice(const Device &device);
    // Stores every device, then one change sequence; fails when any store
    // operation fails (the others still run).
    QCoro::Task<> addDevices(const QList<DevicePtr> &devices);
    // Deletes every device of the current state, then one change sequence.
    QCoro::Task<> deleteDevices();

    // Publishes the same list with `device` selected; checks nothing.
    void selectDevice(const DevicePtr &device);
    // Move the selection one place (a selection click each); nothing at the
    // ends of the list or without a selection.
    void selectNextDevice();
    void selectPreviousDevice();

    // Checks every device now and then at every tick of a fresh periodic timer,
    // replacing the running one. Called again when the application resumes.
    void setAwakeStatusTimer();
    void cancelAwakeStatusTimer();
    // Stops the polling; the root widget calls it when it goes away.
    void dispose();

    void close() override;

private:
    QCoro::Task<> afterChange(QCoro::Task<> storeOperation);
    void moveSelection(int step);
    void checkAwakeStatusOfAll();

    Services _services;
    // Reloads started, and the newest of them that has published.
    quint64 _loadsStarted = 0;
    quint64 _newestLoadPublished = 0;
    std::chrono::milliseconds _awakeStatusInterval;
    QTimer *_awakeStatusTimer;
};

} // namespace app
