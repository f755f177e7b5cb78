/*
 * Installs one Linux implementation per platform plugin as the process-wide instance, then
 * publishes the installed haptics and appearance objects through the registry. The order matters:
 * installLinuxPlugins must run before registerEngineServices, because publishInstalled silently
 * skips a role whose instance is still unset. Nothing here reports an error; a role that is not
 * published simply stays absent for App.
 */
#include "host/PlatformPlugins.h"

#include "platform/plugins/PluginClassNames.h"
#include "platform/plugins/analytics/LinuxAnalytics.h"
#include "platform/plugins/analytics/LinuxCrashReporting.h"
#include "platform/plugins/app_group_directory/LinuxAppGroupDirectory.h"
#include "platform/plugins/appearance/LinuxAppearance.h"
#include "platform/plugins/deep_links/DeepLinks.h"
#include "platform/plugins/file_picker/QtFilePicker.h"
#include "platform/plugins/haptics/LinuxHaptics.h"
#include "platform/plugins/storage_permission/LinuxStoragePermission.h"
#include "platform/plugins/store_review/LinuxStoreReview.h"
#include "platform/plugins/url_opener/LinuxUrlOpener.h"
#include "platform/plugins/widget_reload/LinuxWidgetReload.h"
#include "platform/plugins/wifi_info/LinuxWifiInfo.h"

namespace host {

namespace {

// Publishes whatever T currently has installed under `key`. It does nothing when the registry
// gives no registrar for that key or when nothing has been installed for T.
template <typename T> void publishInstalled(platform::engine::PluginRegistry &registry, QLatin1StringView key)
{
    platform::engine::PluginRegistrar *registrar = registry.registrarForPlugin(QString(key));
    if (registrar && T::instance())
        registrar->publish<T>(T::instance());
}

} // namespace

void installLinuxPlugins(std::shared_ptr<platform::plugins::DeepLinks> deepLinks)
{
    using namespace platform::plugins;
    DeepLinks::setInstance(std::move(deepLinks));
    AppGroupDirectory::setInstance(std::make_shared<LinuxAppGroupDirectory>());
    Analytics::setInstance(std::make_shared<LinuxAnalytics>());
    CrashReporting::setInstance(std::make_shared<LinuxCrashReporting>());
    // The picker's dialogs need Qt Widgets, which the host has.
    FilePicker::setInstance(std::make_shared<QtFilePicker>());
    // One opener object is shared: store review is handed the same instance that is installed as
    // the UrlOpener, so both roles act through one object.
    const auto opener = std::make_shared<LinuxUrlOpener>();
    UrlOpener::setInstance(opener);
    StoreReview::setInstance(std::make_shared<LinuxStoreReview>(LinuxStoreReview::defaultListing(), opener));
    WidgetReload::setInstance(std::make_shared<LinuxWidgetReload>());
    WifiInfo::setInstance(std::make_shared<LinuxWifiInfo>());
    StoragePermission::setInstance(std::make_shared<LinuxStoragePermission>());
    Haptics::setInstance(std::make_shared<LinuxHaptics>());
    Appearance::setInstance(std::make_shared<LinuxAppearance>());
}

void registerEngineServices(platform::engine::PluginRegistry &registry)
{
    namespace names = platform::plugins::PluginClassNames;
    // Only these two roles are published here. The other installed plugins reach App through the
    // plugin registrant.
    publishInstalled<platform::plugins::Haptics>(registry, names::haptics);
    publishInstalled<platform::plugins::Appearance>(registry, names::appearance);
}

} // namespace host
