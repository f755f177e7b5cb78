/*
 * Keeps the device list and the selection as DeviceState, and polls every device's awake status on
 * a QTimer that the cubit owns. Each list change goes through afterChange. It awaits the store
 * operation, reloads the widget timelines, starts a detached watch sync, and then runs
 * loadDevices. Reloads are numbered, so a slower, older reload cannot overwrite a newer one that
 * has already published. The constructor starts the timer; cancelAwakeStatusTimer, dispose and
 * close stop it.
 */
#include "cubit/device_cubit/device_cubit.h"

#include "platform/coro/StartDetached.h"
#include "platform/plugins/haptics/Haptics.h"
#include "platform/plugins/widget_reload/WidgetReload.h"

#include <QLoggingCategory>
#include <QPointer>

#include <exception>
#include <stdexcept>
#include <utility>
#include <vector>

Q_LOGGING_CATEGORY(lcDevices, "pelzu.devices")

namespace app {

namespace {

// Every operation is awaited; the first failure (a store's sqlite::Error or
// StoreError) is rethrown once all have ended.
QCoro::Task<> allOf(std::vector<QCoro::Task<>> operations)
{
    // Only the first runtime_error is kept. With two failing operations, the caller sees the
    // earlier one's error, while the later ones are only waited out. Exceptions of any other type
    // are not caught here.
    std::exception_ptr failure;
    for (QCoro::Task<> &operation : operations) {
        try {
            co_await std::move(operation);
        } catch (const std::runtime_error &) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace

DeviceCubit::DeviceCubit(DeviceState initialState, Services services, std::chrono::milliseconds awakeStatusInterval,
                         QObject *parent)
    : Cubit(std::move(initialState), parent)
    , _services(std::move(services))
    , _awakeStatusInterval(awakeStatusInterval)
    , _awakeStatusTimer(new QTimer(this))
{
    if (!_services.devices || !_services.watch || !_services.widgetReload || !_services.haptics)
        throw std::invalid_argument("DeviceCubit needs the device and watch services, widget reload and haptics");
    connect(_awakeStatusTimer, &QTimer::timeout, this, &DeviceCubit::checkAwakeStatusOfAll);
    // Runs a check of every device in the initial state at once, then starts the periodic timer.
    setAwakeStatusTimer();
}

QCoro::Task<> DeviceCubit::loadDevices()
{
    const QPointer<DeviceCubit> self(this);
    // Suppose reloads 1 and 2 start. If 2 publishes first, _newestLoadPublished becomes 2, and the
    // late 1 fails the test below and is dropped. If 1 finishes first, both publish in order.
    const quint64 generation = ++_loadsStarted;
    // A failed read propagates to the caller. Its generation is used up, but nothing is published.
    QList<DevicePtr> devices = co_await _services.devices->devices();
    if (!self || generation < _newestLoadPublished)
        co_return;
    _newestLoadPublished = generation;
    for (const DevicePtr &device : devices)
        device->updateAwakeStatus();

    // Chosen against the state current now: another reload may have published meanwhile.
    DevicePtr selected;
    // An empty list leaves the selection null.
    if (!devices.isEmpty()) {
        selected = devices.first();
        if (const DevicePtr &current = state().selectedDevice) {
            for (const DevicePtr &device : devices) {
                // Matched by id because a reload makes new Device objects; comparing pointers
                // would never match.
                if (device->id() == current->id()) {
                    selected = device;
                    break;
                }
            }
        }
    }
    emit(DeviceState{std::move(devices), std::move(selected)});
}

QCoro::Task<> DeviceCubit::addDevice(const Device &device)
{
    return afterChange(_services.devices->addDevice(device));
}

QCoro::Task<> DeviceCubit::editDevice(const Device &device)
{
    return afterChange(_services.devices->updateDevice(device));
}

QCoro::Task<> DeviceCubit::deleteDevice(const Device &device)
{
    return afterChange(_services.devices->deleteDevice(device));
}

QCoro::Task<> DeviceCubit::addDevices(const QList<DevicePtr> &devices)
{
    std::vector<QCoro::Task<>> operations;
    for (const DevicePtr &device : devices)
        operations.push_back(_services.devices->addDevice(*device));
    return afterChange(allOf(std::move(operations)));
}

QCoro::Task<> DeviceCubit::deleteDevices()
{
    std::vector<QCoro::Task<>> operations;
    for (const DevicePtr &device : state().devices)
        operations.push_back(_services.devices->deleteDevice(*device));
    return afterChange(allOf(std::move(operations)));
}

QCoro::Task<> DeviceCubit::afterChange(QCoro::Task<> storeOperation)
{
    const QPointer<DeviceCubit> self(this);
    // Held here: the store has changed whether or not this cubit is still there.
    const Services services = _services;
    // A failure here ends the call before any reload, sync or refresh.
    co_await std::move(storeOperation);

    // These calls use the copied services, so they still run when the cubit has been destroyed
    // during the store operation.
    services.widgetReload->reloadAllTimelines();
    // Not awaited: the watch catches up on its own time.
    platform::coro::startDetached(services.watch->syncDevices(), self.data(), lcDevices);
    // Reloads only while the cubit exists.
    if (self)
        co_await loadDevices();
}

void DeviceCubit::selectDevice(const DevicePtr &device)
{
    emit(DeviceState{state().devices, device});
}

void DeviceCubit::selectNextDevice()
{
    moveSelection(1);
}

void DeviceCubit::selectPreviousDevice()
{
    moveSelection(-1);
}

void DeviceCubit::moveSelection(int step)
{
    const DeviceState &current = state();
    if (!current.selectedDevice)
        return;
    // For example, with three devices and the selection at index 2, a step of 1 gives 3 and
    // nothing happens. If the selected device is not in the list, indexOf gives -1, so a step of 1
    // selects the first device.
    const qsizetype position = current.devices.indexOf(current.selectedDevice) + step;
    if (position < 0 || position >= current.devices.size())
        return;
    // Clicks only when the selection really moves.
    _services.haptics->selectionClick();
    emit(DeviceState{current.devices, current.devices.at(position)});
}

void DeviceCubit::setAwakeStatusTimer()
{
    // Stops any running schedule and checks at once, so there is no wait of a whole interval for
    // fresh statuses.
    cancelAwakeStatusTimer();
    checkAwakeStatusOfAll();
    _awakeStatusTimer->start(_awakeStatusInterval);
}

void DeviceCubit::cancelAwakeStatusTimer()
{
    _awakeStatusTimer->stop();
}

void DeviceCubit::dispose()
{
    cancelAwakeStatusTimer();
}

void DeviceCubit::close()
{
    // Stops the timer before the base close, so no tick runs checks on a closed cubit.
    cancelAwakeStatusTimer();
    Cubit::close();
}

void DeviceCubit::checkAwakeStatusOfAll()
{
    // A copy: a check's first status may reach a listener that changes the state.
    const QList<DevicePtr> devices = state().devices;
    for (const DevicePtr &device : devices)
        device->updateAwakeStatus();
}

} // namespace app
