#pragma once

#include <QLatin1StringView>

namespace platform::plugins {

// The keys under which the host registers the engine's plugins, one per plugin
// class; App looks a plugin up by its key and its interface type.
namespace PluginClassNames {

inline constexpr QLatin1StringView deepLinks("DeepLinksPlugin");
inline constexpr QLatin1StringView connectivity("ConnectivityPlugin");
inline constexpr QLatin1StringView deviceInfo("DeviceInfoPlugin");
inline constexpr QLatin1StringView externalStoragePaths("ExternalStoragePathsPlugin");
inline constexpr QLatin1StringView filePicker("FilePickerPlugin");
inline constexpr QLatin1StringView analytics("AnalyticsPlugin");
inline constexpr QLatin1StringView analyticsCore("AnalyticsCorePlugin");
inline constexpr QLatin1StringView crashReporting("CrashReportingPlugin");
inline constexpr QLatin1StringView appGroupDirectory("AppGroupDirectoryPlugin");
inline constexpr QLatin1StringView splashScreen("SplashScreenPlugin");
inline constexpr QLatin1StringView widgetReload("WidgetReloadPlugin");
inline constexpr QLatin1StringView storeReview("StoreReviewPlugin");
inline constexpr QLatin1StringView wifiInfo("WifiInfoPlugin");
inline constexpr QLatin1StringView packageInfo("PackageInfoPlugin");
inline constexpr QLatin1StringView permissions("PermissionsPlugin");
inline constexpr QLatin1StringView sqlite("SqlitePlugin");
inline constexpr QLatin1StringView urlOpener("UrlOpenerPlugin");

// Services of the engine itself rather than plugins; the host registers them after the plugins.
inline constexpr QLatin1StringView haptics("HapticFeedback");
inline constexpr QLatin1StringView appearance("PlatformBrightness");

} // namespace PluginClassNames

} // namespace platform::plugins
