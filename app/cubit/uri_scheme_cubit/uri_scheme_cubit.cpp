/*
 * Turns deep links into device selections and commands. The constructor starts a detached fetch of
 * the launch link and subscribes to later links at once. Both paths end in _handleUriScheme, which
 * parses the link, finds the device by id in DeviceCubit's list, selects it and hands the action
 * to DeviceCommandsCubit. An unknown device raises an alert and publishes NoDeviceFound, and
 * dismissing the alert returns to Idle. dispose or close cancels the subscription.
 */
#include "cubit/uri_scheme_cubit/uri_scheme_cubit.h"

#include "cubit/alert_cubit/alert_cubit.h"
#include "cubit/device_commands_cubit/device_commands_cubit.h"
#include "cubit/device_cubit/device_cubit.h"
#include "lang/app-localizations.h"
#include "platform/coro/StartDetached.h"
#include "platform/plugins/deep_links/DeepLinks.h"
#include "types/device-link.h"

#include <QDebug>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcUriScheme, "pelzu.links")

namespace app {

using platform::bloc::makeState;

UriSchemeCubit::UriSchemeCubit(const AppLocalizations &localizations, AlertCubit &alertCubit, DeviceCubit &deviceCubit,
                               DeviceCommandsCubit &deviceCommandsCubit,
                               std::shared_ptr<platform::plugins::DeepLinks> deepLinks, QObject *parent)
    : Cubit(makeState<UriSchemeState>(), parent)
    , _localizations(&localizations)
    , _alertCubit(&alertCubit)
    , _deviceCubit(&deviceCubit)
    , _deviceCommandsCubit(&deviceCommandsCubit)
    , _deepLinks(std::move(deepLinks))
{
    platform::coro::startDetached(_handleInitialLink(), this, lcUriScheme);
    // Listening at once, so that a link arriving while the initial one is fetched is not missed.
    _initialiseUriListener();
}

void UriSchemeCubit::dispose()
{
    _uriSchemeSubscription.cancel();
}

void UriSchemeCubit::close()
{
    dispose();
    Cubit::close();
}

QCoro::Task<void> UriSchemeCubit::_handleInitialLink()
{
    // Guards the code after the await, when the cubit may already be destroyed.
    const QPointer<UriSchemeCubit> self(this);
    const auto deepLinks = _deepLinks; // the request may outlive us
    if (!deepLinks)
        co_return;
    std::optional<QString> link;
    try {
        link = co_await deepLinks->initialLink();
    } catch (const std::exception &error) {
        qWarning() << "deep links: no initial link:" << error.what();
        co_return;
    }
    // Both checks are needed: self covers destruction during the wait, isClosed a cubit closed but
    // still alive.
    if (self && !isClosed())
        _handleUriScheme(link);
}

void UriSchemeCubit::_initialiseUriListener()
{
    if (!_deepLinks)
        return;
    // The callback captures a raw this; the cancel in dispose is what stops it.
    _uriSchemeSubscription = _deepLinks->listen([this](const QString &link) { _handleUriScheme(link); });
}

void UriSchemeCubit::_handleUriScheme(const std::optional<QString> &link)
{
    // The cubit pointers are QPointers, so a destroyed DeviceCubit reads as null and the link is
    // ignored.
    if (!link || isClosed() || !_deviceCubit)
        return;
    const auto deviceLink = DeviceLink::parse(*link);
    if (!deviceLink)
        return;

    DevicePtr device;
    for (const DevicePtr &candidate : _deviceCubit->state().devices) {
        // Devices without an id never match, and ids compare as decimal text: a link id "7"
        // matches id 7, but "07" does not.
        if (candidate->id() && QString::number(*candidate->id()) == deviceLink->deviceId) {
            device = candidate;
            break;
        }
    }
    if (!device) {
        if (_alertCubit) {
            const QPointer<UriSchemeCubit> self(this);
            // The callback holds a QPointer, since the alert may be dismissed after the cubit is
            // gone.
            _alertCubit->error(_localizations->noDeviceFound(), [self] {
                if (self)
                    self->emit(makeState<UriSchemeState>());
            });
        }
        // Published whether or not an alert could be shown.
        emit(makeState<UriSchemeNoDeviceFound>());
        return;
    }

    // The device is selected even when no commands cubit is left to run the action.
    _deviceCubit->selectDevice(device);
    if (!_deviceCommandsCubit)
        return;
    switch (deviceLink->action) {
    case DeviceLinkAction::NONE:
        return;
    case DeviceLinkAction::WAKE_UP:
        // Wake-up alone returns a task; it runs detached and is tied to this cubit.
        platform::coro::startDetached(_deviceCommandsCubit->wakeUpDevice(device), this, lcUriScheme);
        return;
    case DeviceLinkAction::SHUTDOWN:
        _deviceCommandsCubit->shutdownDevice(device);
        return;
    case DeviceLinkAction::REBOOT:
        _deviceCommandsCubit->rebootDevice(device);
        return;
    case DeviceLinkAction::SLEEP:
        _deviceCommandsCubit->sleepDevice(device);
        return;
    case DeviceLinkAction::LOCK:
        _deviceCommandsCubit->lockDevice(device);
        return;
    }
}

} // namespace app
