#pragma once

#include "helpers/database-provider.helper.h"
#include "types/device.h"

#include <memory>

namespace platform::engine {
class BinaryMessenger;
}

namespace platform::plugins {
class AppGroupDirectory;
class CrashReporting;
class DeepLinks;
class FilePicker;
class StoragePermission;
class WidgetReload;
class WifiInfo;
} // namespace platform::plugins

namespace app {

class DeviceImportService;
class DeviceService;
class FileService;
class GroupService;
class NetworkService;
class UserService;
class WakeOnLanService;
class WatchService;

// The platform plugins the device core's services and cubits reach, as the host
// published them (start-up takes them from the engine's registry). (The ones
// the screens use, haptics, analytics, URL opener, appearance and store review,
// are the CubitProvider's UiPlugins.)
struct CorePlugins
{
    std::shared_ptr<platform::plugins::WifiInfo> wifiInfo = nullptr;
    std::shared_ptr<platform::plugins::WidgetReload> widgetReload = nullptr;
    std::shared_ptr<platform::plugins::StoragePermission> storagePermission = nullptr;
    std::shared_ptr<platform::plugins::FilePicker> filePicker = nullptr;
    std::shared_ptr<const platform::plugins::AppGroupDirectory> appGroupDirectory = nullptr;
    std::shared_ptr<platform::plugins::DeepLinks> deepLinks = nullptr;
    // Switched with the analytics by the privacy consent.
    std::shared_ptr<platform::plugins::CrashReporting> crashReporting = nullptr;
};

// The application's services, made once at start-up and handed to the cubits
// that need them through their constructors (see provideAppCubits). Nothing
// looks a service up: a test builds the ones it needs, over a database file of
// its own and a messenger whose other end it answers, and leaves the rest null.
struct AppServices
{
    // App's end of the engine's messenger, which outlives every service and cubit.
    platform::engine::BinaryMessenger *messenger = nullptr;

    std::shared_ptr<NetworkService> network = nullptr;
    std::shared_ptr<WakeOnLanService> wakeOnLan = nullptr;
    std::shared_ptr<WatchService> watch = nullptr;
    std::shared_ptr<DeviceService> devices = nullptr;
    std::shared_ptr<GroupService> groups = nullptr;
    std::shared_ptr<UserService> users = nullptr;
    std::shared_ptr<DeviceImportService> deviceImport = nullptr;
    std::shared_ptr<FileService> files = nullptr;
    CorePlugins plugins = {};
    // What the devices the stores read reach the network with: `network` as
    // their pinger and the system resolver.
    DeviceNetwork deviceNetwork = {};

    // Every service, joined to `messenger` and to the stores' `database`
    // (start-up gives the thread of app::database over its application-group directory).
    static AppServices make(platform::engine::BinaryMessenger *messenger, DatabaseProvider database,
                            CorePlugins plugins);
};

} // namespace app
