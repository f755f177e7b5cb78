#pragma once

#include "cubit/uri_scheme_cubit/uri_scheme_state.h"
#include "platform/bloc/Cubit.h"
#include "platform/bloc/StatePtr.h"
#include "platform/bloc/Subscription.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

namespace platform::plugins {
class DeepLinks;
}

namespace app {

class AlertCubit;
class AppLocalizations;
class DeviceCommandsCubit;
class DeviceCubit;

// Opens the application on a device: selects the device a link names and runs the link's action on it
// (DeviceLink). Takes the link the application was started with, then every link that arrives while
// it runs.
class UriSchemeCubit final : public platform::bloc::Cubit<platform::bloc::StatePtr<UriSchemeState>>
{
public:
    // `localizations` must outlive the cubit (they live for the whole process).
    UriSchemeCubit(const AppLocalizations &localizations, AlertCubit &alertCubit, DeviceCubit &deviceCubit,
                   DeviceCommandsCubit &deviceCommandsCubit, std::shared_ptr<platform::plugins::DeepLinks> deepLinks,
                   QObject *parent = nullptr);

    // Stops taking later links; the root widget calls it when it goes away.
    void dispose();
    void close() override;

private:
    QCoro::Task<void> _handleInitialLink();
    void _initialiseUriListener();
    void _handleUriScheme(const std::optional<QString> &link);

    const AppLocalizations *_localizations;
    QPointer<AlertCubit> _alertCubit;
    QPointer<DeviceCubit> _deviceCubit;
    QPointer<DeviceCommandsCubit> _deviceCommandsCubit;
    std::shared_ptr<platform::plugins::DeepLinks> _deepLinks;
    platform::bloc::Subscription _uriSchemeSubscription;
};

} // namespace app
