/*
 * Assembles every application service in one place from the engine messenger, a database provider
 * and the core plugins. The network service comes first because DeviceService takes it directly
 * and the devices' pinger is derived from it. The database provider goes to each store service.
 * The file service reads two plugins before the whole plugin set is moved into the result.
 */
#include "services/app-services.h"

#include "helpers/host-resolver.helper.h"
#include "helpers/store-database.helper.h"

#include "platform/plugins/analytics/CrashReporting.h"
#include "platform/plugins/app_group_directory/AppGroupDirectory.h"
#include "platform/plugins/deep_links/DeepLinks.h"
#include "platform/plugins/file_picker/FilePicker.h"
#include "platform/plugins/storage_permission/StoragePermission.h"
#include "platform/plugins/widget_reload/WidgetReload.h"
#include "platform/plugins/wifi_info/WifiInfo.h"
#include "services/device-import.service.h"
#include "services/device.service.h"
#include "services/file.service.h"
#include "services/group.service.h"
#include "services/network.service.h"
#include "services/user.service.h"
#include "services/wake-on-lan.service.h"
#include "services/watch.service.h"

#include <utility>

namespace app {

AppServices AppServices::make(platform::engine::BinaryMessenger *messenger, DatabaseProvider database,
                              CorePlugins plugins)
{
    auto network = std::make_shared<NetworkService>(messenger);
    // Designated initializers run in declaration order, so .devices reads deviceNetwork and .files
    // reads the plugins before the last two fields move them away.
    DeviceNetwork deviceNetwork{NetworkService::devicePinger(network), std::make_shared<SystemHostResolver>()};
    AppServices services{
        .messenger = messenger,
        .network = network,
        .wakeOnLan = std::make_shared<WakeOnLanService>(messenger),
        .watch = std::make_shared<WatchService>(messenger),
        .devices = std::make_shared<DeviceService>(database, network, deviceNetwork),
        .groups = std::make_shared<GroupService>(database),
        .users = std::make_shared<UserService>(database),
        .deviceImport = std::make_shared<DeviceImportService>(database),
        .files = std::make_shared<FileService>(plugins.filePicker, plugins.appGroupDirectory),
        .plugins = std::move(plugins),
        .deviceNetwork = std::move(deviceNetwork),
    };
    return services;
}

} // namespace app
