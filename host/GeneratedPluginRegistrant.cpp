/*
 * Walks a fixed table of plugin class names in order. For each name it asks the registry for a
 * registrar and lets the entry's function publish the plugin through it. Entries with no function
 * still request a registrar but publish nothing. pluginClassNames lists every name in the same
 * table order, including those entries.
 */
#include "host/GeneratedPluginRegistrant.h"

#include "platform/plugins/PluginClassNames.h"
#include "platform/plugins/analytics/Analytics.h"
#include "platform/plugins/analytics/CrashReporting.h"
#include "platform/plugins/app_group_directory/AppGroupDirectory.h"
#include "platform/plugins/deep_links/DeepLinks.h"
#include "platform/plugins/file_picker/FilePicker.h"
#include "platform/plugins/storage_permission/StoragePermission.h"
#include "platform/plugins/store_review/StoreReview.h"
#include "platform/plugins/url_opener/UrlOpener.h"
#include "platform/plugins/widget_reload/WidgetReload.h"
#include "platform/plugins/wifi_info/WifiInfo.h"

#include <array>
#include <memory>

namespace host {

namespace {

namespace names = platform::plugins::PluginClassNames;
using platform::engine::PluginRegistrar;

// Lets one plugin register itself; null for roles Linux has nothing for.
using RegisterFunction = void (*)(PluginRegistrar &registrar);

// One row of the table: the name the registry knows the plugin by and the function that publishes
// it, or null.
struct PluginEntry
{
    QLatin1StringView className;
    RegisterFunction registerWithRegistrar;
};

// Each plugin publishes the implementation the host installed at start-up (installLinuxPlugins);
// one that is not installed publishes nothing, and App's start fails on it.
template <typename T> void publishInstalled(PluginRegistrar &registrar)
{
    // Publishes only when instance() returns a plugin, so an uninstalled plugin leaves its
    // registrar empty.
    if (std::shared_ptr<T> plugin = T::instance())
        registrar.publish<T>(std::move(plugin));
}

// Like publishInstalled, but the locator is held as const and must be cast to mutable before it is
// published.
void registerAppGroupDirectory(PluginRegistrar &registrar)
{
    // Published mutable because the registry keeps plugins as non-const; the locator has no mutators.
    if (auto directory = platform::plugins::AppGroupDirectory::instance())
        registrar.publish<platform::plugins::AppGroupDirectory>(
            std::const_pointer_cast<platform::plugins::AppGroupDirectory>(std::move(directory)));
}

// The size 17 must match the number of rows; their order is the order of registration and of
// pluginClassNames.
constexpr std::array<PluginEntry, 17> plugins{{
    {names::deepLinks, &publishInstalled<platform::plugins::DeepLinks>},
    {names::connectivity, nullptr},
    {names::deviceInfo, nullptr},
    {names::externalStoragePaths, nullptr},
    {names::filePicker, &publishInstalled<platform::plugins::FilePicker>},
    {names::analytics, &publishInstalled<platform::plugins::Analytics>},
    {names::analyticsCore, nullptr},
    {names::crashReporting, &publishInstalled<platform::plugins::CrashReporting>},
    {names::appGroupDirectory, &registerAppGroupDirectory},
    {names::splashScreen, nullptr},
    {names::widgetReload, &publishInstalled<platform::plugins::WidgetReload>},
    {names::storeReview, &publishInstalled<platform::plugins::StoreReview>},
    {names::wifiInfo, &publishInstalled<platform::plugins::WifiInfo>},
    {names::packageInfo, nullptr},
    {names::permissions, &publishInstalled<platform::plugins::StoragePermission>},
    {names::sqlite, nullptr},
    {names::urlOpener, &publishInstalled<platform::plugins::UrlOpener>},
}};

} // namespace

void GeneratedPluginRegistrant::registerWithRegistry(platform::engine::PluginRegistry &registry)
{
    for (const PluginEntry &plugin : plugins) {
        // A registrar is requested for every row; a null registrar or a null function skips the
        // row without error.
        PluginRegistrar *registrar = registry.registrarForPlugin(QString(plugin.className));
        if (registrar && plugin.registerWithRegistrar)
            plugin.registerWithRegistrar(*registrar);
    }
}

QStringList GeneratedPluginRegistrant::pluginClassNames()
{
    QStringList names;
    // The list holds all rows, including those that publish nothing on Linux.
    for (const PluginEntry &plugin : plugins)
        names.append(QString(plugin.className));
    return names;
}

} // namespace host
