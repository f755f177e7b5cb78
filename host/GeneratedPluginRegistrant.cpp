#include "host/GeneratedPluginRegistrant.h"

#include "platform/plugins/PluginClassNames.h"
#include "platform/plugins/analytics/Analytics.h"
#include "platform/plugins/analytics/CrashReporting.h"
#include "platform/plugins/app_group_directory/AppGroupDirectory.h"
#include "platform/plugins/deep_links/DeepLinks.h"
#include "platform/plugins/file_picker/QtFilePicker.h"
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

struct PluginEntry
{
    QLatin1StringView className;
    RegisterFunction registerWithRegistrar;
};

void registerDeepLinks(PluginRegistrar &registrar)
{
    registrar.publish<platform::plugins::DeepLinks>(platform::plugins::DeepLinks::instance());
}

void registerFilePicker(PluginRegistrar &registrar)
{
    // The picker's dialogs need Qt Widgets, which the host has.
    registrar.publish<platform::plugins::FilePicker>(std::make_shared<platform::plugins::QtFilePicker>());
}

void registerAnalytics(PluginRegistrar &registrar)
{
    registrar.publish<platform::plugins::Analytics>(platform::plugins::Analytics::instance());
}

void registerCrashReporting(PluginRegistrar &registrar)
{
    registrar.publish<platform::plugins::CrashReporting>(platform::plugins::CrashReporting::instance());
}

void registerAppGroupDirectory(PluginRegistrar &registrar)
{
    // Published mutable because the registry keeps plugins as non-const; the locator has no mutators.
    registrar.publish<platform::plugins::AppGroupDirectory>(
        std::const_pointer_cast<platform::plugins::AppGroupDirectory>(
            platform::plugins::AppGroupDirectory::instance()));
}

void registerWidgetReload(PluginRegistrar &registrar)
{
    registrar.publish<platform::plugins::WidgetReload>(platform::plugins::WidgetReload::instance());
}

void registerStoreReview(PluginRegistrar &registrar)
{
    registrar.publish<platform::plugins::StoreReview>(platform::plugins::StoreReview::instance());
}

void registerWifiInfo(PluginRegistrar &registrar)
{
    registrar.publish<platform::plugins::WifiInfo>(platform::plugins::WifiInfo::instance());
}

void registerStoragePermission(PluginRegistrar &registrar)
{
    registrar.publish<platform::plugins::StoragePermission>(platform::plugins::StoragePermission::instance());
}

void registerUrlOpener(PluginRegistrar &registrar)
{
    registrar.publish<platform::plugins::UrlOpener>(platform::plugins::UrlOpener::instance());
}

constexpr std::array<PluginEntry, 17> plugins{{
    {names::deepLinks, &registerDeepLinks},
    {names::connectivity, nullptr},
    {names::deviceInfo, nullptr},
    {names::externalStoragePaths, nullptr},
    {names::filePicker, &registerFilePicker},
    {names::analytics, &registerAnalytics},
    {names::analyticsCore, nullptr},
    {names::crashReporting, &registerCrashReporting},
    {names::appGroupDirectory, &registerAppGroupDirectory},
    {names::splashScreen, nullptr},
    {names::widgetReload, &registerWidgetReload},
    {names::storeReview, &registerStoreReview},
    {names::wifiInfo, &registerWifiInfo},
    {names::packageInfo, nullptr},
    {names::permissions, &registerStoragePermission},
    {names::sqlite, nullptr},
    {names::urlOpener, &registerUrlOpener},
}};

} // namespace

void GeneratedPluginRegistrant::registerWithRegistry(platform::engine::PluginRegistry &registry)
{
    for (const PluginEntry &plugin : plugins) {
        PluginRegistrar *registrar = registry.registrarForPlugin(QString(plugin.className));
        if (registrar && plugin.registerWithRegistrar)
            plugin.registerWithRegistrar(*registrar);
    }
}

QStringList GeneratedPluginRegistrant::pluginClassNames()
{
    QStringList names;
    for (const PluginEntry &plugin : plugins)
        names.append(QString(plugin.className));
    return names;
}

} // namespace host
