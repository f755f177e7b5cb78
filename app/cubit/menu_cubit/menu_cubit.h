#pragma once

#include "cubit/menu_cubit/menu_state.h"
#include "cubit/menu_cubit/overwrite_existing_devices_dialog.h"
#include "platform/bloc/Cubit.h"
#include "platform/bloc/StatePtr.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <functional>
#include <memory>

namespace platform::plugins {
class Analytics;
class StoragePermission;
} // namespace platform::plugins

namespace app {

class AlertCubit;
class AppLocalizations;
class DeviceCubit;
class DeviceImportService;
class FileService;

// The slide-out menu's open flag, and the export and import of the device file.
// Outcomes are reported through AlertCubit in the language this cubit was made
// with; each outcome alert's close returns the cubit to MenuIdleState.
class MenuCubit final : public platform::bloc::Cubit<platform::bloc::StatePtr<MenuState>>
{
public:
    // What the menu's file operations reach.
    struct Services
    {
        std::shared_ptr<FileService> files;
        std::shared_ptr<DeviceImportService> deviceImport;
        std::shared_ptr<platform::plugins::StoragePermission> storagePermission;
        std::shared_ptr<platform::plugins::Analytics> analytics;
    };

    // Every one of `services` is needed.
    MenuCubit(const AppLocalizations &localizations, AlertCubit &alertCubit, DeviceCubit &deviceCubit,
              Services services, QObject *parent = nullptr);
    ~MenuCubit() override;

    void setIsOpen(bool isOpen);

    // Saves the current device list where the user chooses. A cancelled save
    // ends without a word.
    QCoro::Task<> exportDevices();

    // Reads a picked device file and stores its devices; when devices exist,
    // `dialog` asks whether they are replaced (YES), kept (NO) or the import is
    // dropped (dismissed). A cancelled pick or a bad file ends without a word.
    QCoro::Task<> importDevices(std::shared_ptr<OverwriteExistingDevicesDialog> dialog);

private:
    std::function<void()> backToIdle();
    AlertCubit &alerts() const;
    DeviceCubit &devices() const;

    const AppLocalizations &_localizations;
    QPointer<AlertCubit> _alertCubit;
    QPointer<DeviceCubit> _deviceCubit;
    Services _services;
    // Short for _services.analytics, which every step logs to.
    platform::plugins::Analytics &_analytics;
};

} // namespace app
