#include "cubit/device_commands_cubit/device_commands_cubit.h"

#include "cubit/alert_cubit/alert_cubit.h"
#include "lang/app-localizations.h"
#include "platform/coro/StartDetached.h"
#include "platform/plugins/store_review/StoreReview.h"
#include "services/device.service.h"
#include "services/user.service.h"
#include "services/wake-on-lan.service.h"
#include "types/host-resolver.h"

#include <QLoggingCategory>

#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

Q_LOGGING_CATEGORY(lcDeviceCommands, "pelzu.commands")

namespace app {

using platform::bloc::makeState;
using platform::coro::startDetached;

// The failures a command meets are the runtime errors its services document:
// AddressResolutionError (the wake address), StoreError and sqlite::Error (the
// wake count), ChannelError (the host's wake), UdpSendError (a power command),
// and the store review's own. They are logged and reported as outcomes; any
// other exception is a programming error and is left to surface.
namespace {

// An expected failure only ends the task, logged as information rather than as a warning.
template <typename T> QCoro::Task<> ignoringFailure(QCoro::Task<T> task, const char *what)
{
    try {
        co_await std::move(task);
    } catch (const std::runtime_error &error) {
        qCInfo(lcDeviceCommands) << what << "failed:" << error.what();
    }
}

} // namespace

DeviceCommandsCubit::DeviceCommandsCubit(const AppLocalizations &localizations, AlertCubit &alertCubit,
                                         Services services, QObject *parent)
    : Cubit(makeState<DeviceCommandsState>(), parent)
    , _localizations(&localizations)
    , _alertCubit(&alertCubit)
    , _services(std::move(services))
{
    if (!_services.devices || !_services.users || !_services.wakeOnLan || !_services.storeReview)
        throw std::invalid_argument(
            "DeviceCommandsCubit needs the device, user and wake services and the store review");
}

DeviceCommandsCubit::~DeviceCommandsCubit() = default;

QCoro::Task<> DeviceCommandsCubit::wakeUpDevice(DevicePtr device)
{
    if (!device) {
        failWithoutReset(_localizations->noDeviceHasBeenSelected(), makeState<WakeUpErrorNoDeviceSelectedState>());
        co_return;
    }
    QPointer<DeviceCommandsCubit> self(this);
    QHostAddress address;
    std::optional<int> wakeCount;
    try {
        address = co_await device->ipAddress();
        if (!self)
            co_return;
        wakeCount = co_await countWake(_services.users);
    } catch (const std::runtime_error &error) {
        qCInfo(lcDeviceCommands) << "wake not sent:" << error.what();
    }
    if (!self)
        co_return;
    if (!wakeCount) {
        // Nothing was sent, and an unresolvable address counted nothing. The
        // reason is never shown; the outcome stays until the next command.
        failWithoutReset(_localizations->magicPacketError(), makeState<WakeUpErrorState>());
        co_return;
    }
    co_await offerReview(*wakeCount);
    if (!self)
        co_return;
    // The device shows PENDING before its wake request leaves.
    device->updateAwakeStatus();
    startDetached(reportWakeAnswer(_services.wakeOnLan->wake(address, device->macAddress(), device->port())), this,
                  lcDeviceCommands);
}

QCoro::Task<> DeviceCommandsCubit::reportWakeAnswer(QCoro::Task<> request)
{
    QPointer<DeviceCommandsCubit> self(this);
    bool answered = false;
    try {
        co_await std::move(request);
        answered = true;
    } catch (const std::runtime_error &error) {
        qCInfo(lcDeviceCommands) << "wake failed:" << error.what();
    }
    if (!self)
        co_return;
    if (answered)
        succeed(_localizations->magicPacketSuccess(), makeState<WakeUpSuccessState>());
    else
        fail(_localizations->magicPacketError(), makeState<WakeUpErrorState>());
}

QCoro::Task<> DeviceCommandsCubit::wakeUpDevices(QList<DevicePtr> devices)
{
    QPointer<DeviceCommandsCubit> self(this);
    // All at once: each starts at its first wait.
    std::vector<QCoro::Task<>> wakes;
    wakes.reserve(devices.size());
    for (const DevicePtr &device : devices) {
        if (device)
            wakes.push_back(issueWake(_services.wakeOnLan, device));
    }
    for (auto &wake : wakes)
        co_await std::move(wake);
    if (!self)
        co_return;
    // One wake for the whole folder. A failed read fails the folder wake
    // after its requests were issued, with nothing reported.
    const int wakeCount = co_await countWake(_services.users);
    if (!self)
        co_return;
    co_await offerReview(wakeCount);
    if (!self)
        co_return;
    succeed(_localizations->magicPacketSuccess(), makeState<WakeUpSuccessState>());
}

QCoro::Task<> DeviceCommandsCubit::issueWake(std::shared_ptr<WakeOnLanService> wakeOnLan, DevicePtr device)
{
    QHostAddress address;
    try {
        address = co_await device->ipAddress();
    } catch (const AddressResolutionError &error) {
        // Skipped without a word to the user.
        qCInfo(lcDeviceCommands) << "folder wake skips" << device->name() << "-" << error.what();
        co_return;
    }
    device->updateAwakeStatus();
    // The host's answer, error or not, changes nothing here.
    startDetached(ignoringFailure(wakeOnLan->wake(address, device->macAddress(), device->port()), "folder wake"),
                  nullptr, lcDeviceCommands);
}

QCoro::Task<int> DeviceCommandsCubit::countWake(std::shared_ptr<UserService> users)
{
    const int wakeCount = UserService::oneWakeMore(co_await users->wakeUpCalls());
    // Not waited for: a failed store changes nothing else.
    startDetached(ignoringFailure(users->setWakeUpCalls(wakeCount), "storing the wake count"), nullptr,
                  lcDeviceCommands);
    co_return wakeCount;
}

QCoro::Task<> DeviceCommandsCubit::offerReview(int wakeCount)
{
    if (wakeCount != reviewPromptWakeCount)
        co_return;
    // Held here: the cubit may go while the store answers.
    const std::shared_ptr<platform::plugins::StoreReview> review = _services.storeReview;
    bool available = false;
    try {
        available = co_await review->isAvailable();
    } catch (const std::runtime_error &error) {
        // The store's trouble must not cost the user the wake.
        qCDebug(lcDeviceCommands) << "store review unavailable:" << error.what();
        co_return;
    }
    if (available)
        startDetached(ignoringFailure(review->requestReview(), "store review"), nullptr, lcDeviceCommands);
}

void DeviceCommandsCubit::shutdownDevice(DevicePtr device)
{
    startDetached(sendCommand(std::move(device), DeviceCommand::SHUTDOWN), this, lcDeviceCommands);
}

void DeviceCommandsCubit::rebootDevice(DevicePtr device)
{
    startDetached(sendCommand(std::move(device), DeviceCommand::REBOOT), this, lcDeviceCommands);
}

void DeviceCommandsCubit::sleepDevice(DevicePtr device)
{
    startDetached(sendCommand(std::move(device), DeviceCommand::SLEEP), this, lcDeviceCommands);
}

void DeviceCommandsCubit::lockDevice(DevicePtr device)
{
    startDetached(sendCommand(std::move(device), DeviceCommand::LOCK), this, lcDeviceCommands);
}

QCoro::Task<> DeviceCommandsCubit::shutdownDevices(QList<DevicePtr> devices)
{
    return sendCommands(std::move(devices), DeviceCommand::SHUTDOWN);
}

QCoro::Task<> DeviceCommandsCubit::rebootDevices(QList<DevicePtr> devices)
{
    return sendCommands(std::move(devices), DeviceCommand::REBOOT);
}

QCoro::Task<> DeviceCommandsCubit::sleepDevices(QList<DevicePtr> devices)
{
    return sendCommands(std::move(devices), DeviceCommand::SLEEP);
}

QCoro::Task<> DeviceCommandsCubit::lockDevices(QList<DevicePtr> devices)
{
    return sendCommands(std::move(devices), DeviceCommand::LOCK);
}

QCoro::Task<> DeviceCommandsCubit::sendCommand(DevicePtr device, DeviceCommand command)
{
    QPointer<DeviceCommandsCubit> self(this);
    bool sent = false;
    if (device) {
        try {
            co_await _services.devices->sendDeviceCommand(*device, command);
            sent = true;
        } catch (const std::runtime_error &error) {
            qCInfo(lcDeviceCommands) << "power command to" << device->name() << "failed:" << error.what();
        }
    }
    if (!self)
        co_return;
    const Texts texts = textsFor(command);
    if (sent)
        succeed(texts.success, makeState<ShutdownSuccessState>());
    else
        fail(texts.error, makeState<ShutdownErrorState>());
}

QCoro::Task<> DeviceCommandsCubit::sendCommands(QList<DevicePtr> devices, DeviceCommand command)
{
    QPointer<DeviceCommandsCubit> self(this);
    std::vector<QCoro::Task<>> sends;
    sends.reserve(devices.size());
    for (const DevicePtr &device : devices) {
        if (device)
            sends.push_back(ignoringFailure(_services.devices->sendDeviceCommand(*device, command), "power command"));
    }
    // `devices` keeps every device alive until its datagram is out.
    for (auto &send : sends)
        co_await std::move(send);
    if (!self)
        co_return;
    succeed(textsFor(command).success, makeState<ShutdownSuccessState>());
}

DeviceCommandsCubit::Texts DeviceCommandsCubit::textsFor(DeviceCommand command) const
{
    switch (command) {
    case DeviceCommand::SHUTDOWN:
        return {_localizations->shutdownCommandSuccess(), _localizations->shutdownCommandError()};
    case DeviceCommand::REBOOT:
        return {_localizations->rebootCommandSuccess(), _localizations->rebootCommandError()};
    case DeviceCommand::SLEEP:
        return {_localizations->sleepCommandSuccess(), _localizations->sleepCommandError()};
    case DeviceCommand::LOCK:
        return {_localizations->lockCommandSuccess(), _localizations->lockCommandError()};
    }
    return {_localizations->shutdownCommandSuccess(), _localizations->shutdownCommandError()};
}

void DeviceCommandsCubit::succeed(const QString &message, State outcome)
{
    if (_alertCubit)
        _alertCubit->alert(message, resetTo(outcome));
    emit(std::move(outcome));
}

void DeviceCommandsCubit::fail(const QString &message, State outcome)
{
    if (_alertCubit)
        _alertCubit->error(message, resetTo(outcome));
    emit(std::move(outcome));
}

void DeviceCommandsCubit::failWithoutReset(const QString &message, State outcome)
{
    if (_alertCubit)
        _alertCubit->error(message);
    emit(std::move(outcome));
}

std::function<void()> DeviceCommandsCubit::resetTo(const State &outcome)
{
    // An older alert that closes late leaves a newer outcome alone.
    return [self = QPointer<DeviceCommandsCubit>(this), outcome] {
        if (self && self->state() == outcome)
            self->emit(makeState<DeviceCommandsState>());
    };
}

} // namespace app
