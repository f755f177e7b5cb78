#pragma once

#include "cubit/device_commands_cubit/device_commands_state.h"
#include "platform/bloc/Cubit.h"
#include "platform/bloc/StatePtr.h"
#include "types/device-command.h"
#include "types/device.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

namespace platform::plugins {
class StoreReview;
}

namespace app {

class AlertCubit;
class AppLocalizations;
class DeviceService;
class UserService;
class WakeOnLanService;

// Wakes devices and sends them power commands, counts the wakes, and reports
// every outcome through AlertCubit (in the language it was made with) and as
// its own state.
//
// Every outcome alert carries a reset: when that alert closes, the cubit goes
// back to the plain DeviceCommandsState, unless a later command has published
// an outcome of its own meanwhile.
class DeviceCommandsCubit final : public platform::bloc::Cubit<platform::bloc::StatePtr<DeviceCommandsState>>
{
public:
    // The wake count at which the store's review prompt is offered; later
    // counts never offer it again.
    static constexpr int reviewPromptWakeCount = 50;

    // What the commands reach: power commands go through `devices`, wakes
    // through `wakeOnLan`, the wake count is kept by `users`, and `storeReview`
    // offers the review at the count's mark.
    struct Services
    {
        std::shared_ptr<DeviceService> devices;
        std::shared_ptr<UserService> users;
        std::shared_ptr<WakeOnLanService> wakeOnLan;
        std::shared_ptr<platform::plugins::StoreReview> storeReview;
    };

    // `localizations` must outlive the cubit (they live for the whole process);
    // every one of `services` is needed.
    DeviceCommandsCubit(const AppLocalizations &localizations, AlertCubit &alertCubit, Services services,
                        QObject *parent = nullptr);
    ~DeviceCommandsCubit() override;

    // Wakes one device (the wake button's selected device, a deep link's
    // device); null means no device is selected. Completes once the wake
    // request has been issued, or once a failure before it has been reported;
    // the host's answer is reported when it comes.
    QCoro::Task<> wakeUpDevice(DevicePtr device);

    // Wakes every device at once ("Wake All") and reports success once every
    // request has been issued; devices that cannot be woken are skipped
    // silently. Counts one wake for the whole list. Throws (with nothing
    // reported) only when the wake count cannot be read.
    QCoro::Task<> wakeUpDevices(QList<DevicePtr> devices);

    // One power command to one device; returns at once, the outcome is
    // reported when the datagram has gone out or failed.
    void shutdownDevice(DevicePtr device);
    void rebootDevice(DevicePtr device);
    void sleepDevice(DevicePtr device);
    void lockDevice(DevicePtr device);

    // The command to every device at once ("Shutdown All" ...); completes with
    // the success report once all have been sent or have failed.
    QCoro::Task<> shutdownDevices(QList<DevicePtr> devices);
    QCoro::Task<> rebootDevices(QList<DevicePtr> devices);
    QCoro::Task<> sleepDevices(QList<DevicePtr> devices);
    QCoro::Task<> lockDevices(QList<DevicePtr> devices);

private:
    using State = platform::bloc::StatePtr<DeviceCommandsState>;

    struct Texts
    {
        const QString &success;
        const QString &error;
    };
    Texts textsFor(DeviceCommand command) const;

    static QCoro::Task<> issueWake(std::shared_ptr<WakeOnLanService> wakeOnLan, DevicePtr device);
    QCoro::Task<> reportWakeAnswer(QCoro::Task<> request);
    static QCoro::Task<int> countWake(std::shared_ptr<UserService> users);
    QCoro::Task<> offerReview(int wakeCount);
    QCoro::Task<> sendCommand(DevicePtr device, DeviceCommand command);
    QCoro::Task<> sendCommands(QList<DevicePtr> devices, DeviceCommand command);

    // Publishes `outcome` with an information or error alert that carries the reset.
    void succeed(const QString &message, State outcome);
    void fail(const QString &message, State outcome);
    // Outcomes that stay until the next command: no device, or a wake that
    // failed before its request left.
    void failWithoutReset(const QString &message, State outcome);
    std::function<void()> resetTo(const State &outcome);

    const AppLocalizations *_localizations;
    QPointer<AlertCubit> _alertCubit;
    Services _services;
};

} // namespace app
