/*
 * Registers the factories that build each application-wide cubit from the startup loads, the
 * services and the chosen texts, and returns the factories that pages use for their own objects.
 * provideAppCubits only registers lambdas; nothing is built while it runs. Cubits that depend on
 * others fetch them through p.get when their own factory runs. Services are copied into each
 * lambda's captures, but the localizations are captured by reference, so that object must outlive
 * every call of these factories.
 */
#include "main/app-cubits.h"

#include "cubit/alert_cubit/alert_cubit.h"
#include "cubit/device_commands_cubit/device_commands_cubit.h"
#include "cubit/device_cubit/device_cubit.h"
#include "cubit/device_group_cubit/device_group_cubit.h"
#include "cubit/device_management_cubit/device_management_cubit.h"
#include "cubit/keyboard_cubit/keyboard_cubit.h"
#include "cubit/menu_cubit/menu_cubit.h"
#include "cubit/network_info_cubit/network_info_cubit.h"
#include "cubit/onboarding_cubit/onboarding_cubit.h"
#include "cubit/privacy_policy_cubit/privacy_policy_cubit.h"
#include "cubit/scan_network_devices_cubit/scan_network_devices_cubit.h"
#include "cubit/slide_up_panel_cubit/slide_up_panel_cubit.h"
#include "cubit/theme_cubit/theme_cubit.h"
#include "cubit/uri_scheme_cubit/uri_scheme_cubit.h"
#include "helpers/permissions.helper.h"
#include "main/cubit-provider.h"
#include "platform/coro/StartDetached.h"
#include "services/app-services.h"

#include <QLoggingCategory>

#include <exception>
#include <memory>
#include <utility>

// Category for this file's messages: the ended permission ask, and the detached task started from
// pageFactories.
Q_LOGGING_CATEGORY(lcAppCubits, "pelzu.cubits")

namespace app {

namespace {

// Runs on by itself: the ping only makes the system ask for local-network
// access, so neither its answer nor its failure matters to anyone.
QCoro::Task<> askForLocalNetwork(std::shared_ptr<platform::plugins::WifiInfo> wifi,
                                 std::shared_ptr<NetworkService> network)
{
    // Catching std::exception keeps a failed ask from escaping the detached task; exceptions of
    // other types are not caught here.
    try {
        co_await PermissionsHelper::requestLocalNetworkPermission(std::move(wifi), std::move(network));
    } catch (const std::exception &error) {
        qCDebug(lcAppCubits) << "local-network ask ended:" << error.what();
    }
}

} // namespace

// Each factory keeps (copies) the services it uses: the provider destroys the
// cubits before the factories, so those services outlive every cubit made with them.
void provideAppCubits(CubitProvider &provider, const AppServices &services, StartupLoads loads,
                      const AppLocalizations &localizations)
{
    using P = CubitProvider;
    const auto &l10n = localizations;
    const AppServices &s = services;

    // Needs no inputs; the menu, device-command and URI-scheme cubits below fetch this instance
    // from the provider.
    provider.provide<AlertCubit>([](P &) { return std::make_unique<AlertCubit>(); });
    // Follows the appearance from then on, so the root widget need not pass changes on.
    provider.provide<ThemeCubit>([](P &p) { return std::make_unique<ThemeCubit>(p.appearance()); });
    // The flag and the user service are copied when provideAppCubits runs, not when the cubit is
    // built.
    provider.provide<OnboardingCubit>([complete = loads.onboardingComplete, users = s.users](P &) {
        return std::make_unique<OnboardingCubit>(complete, P::required(users, "UserService"));
    });
    // Open on the first run only; collection follows the loaded status from the start.
    provider.provide<PrivacyPolicyCubit>(
        [status = loads.privacyPolicyStatus, users = s.users, crashes = s.plugins.crashReporting](P &p) {
            // Analytics comes from the provider's plugins, while users and crash reporting come
            // from the services; each passes through P::required together with a readable name.
            return std::make_unique<PrivacyPolicyCubit>(
                PrivacyPolicyState{.isOpen = status == PrivacyPolicyStatus::REQUIRED, .status = status},
                PrivacyPolicyCubit::Services{P::required(users, "UserService"),
                                             P::required(p.plugins().analytics, "analytics"),
                                             P::required(crashes, "crash reporting")});
        });
    // The device list is moved out of loads into the capture; the lambda is not mutable, so each
    // run copies that list into the state.
    provider.provide<DeviceCubit>([devices = std::move(loads.devices), stored = s.devices, watch = s.watch,
                                   widgetReload = s.plugins.widgetReload](P &p) {
        // An empty list selects nothing; otherwise the first loaded device starts selected, e.g.
        // devices [A, B] start with A selected.
        DevicePtr selected = devices.isEmpty() ? nullptr : devices.first();
        return std::make_unique<DeviceCubit>(DeviceState{devices, std::move(selected)},
                                             DeviceCubit::Services{P::required(stored, "DeviceService"),
                                                                   P::required(watch, "WatchService"),
                                                                   P::required(widgetReload, "widget reload"),
                                                                   P::required(p.plugins().haptics, "haptics")});
    });
    // The groups are moved into the capture just as the devices are, and are copied into the state
    // on each run.
    provider.provide<DeviceGroupCubit>([groups = std::move(loads.groups), stored = s.groups](P &) {
        return std::make_unique<DeviceGroupCubit>(DeviceGroupState{groups}, P::required(stored, "GroupService"));
    });
    // The texts are captured by reference because AppLocalizations cannot be copied; alerts raised
    // by this cubit use the language passed in here.
    provider.provide<MenuCubit>([&l10n, files = s.files, deviceImport = s.deviceImport,
                                 permission = s.plugins.storagePermission](P &p) {
        MenuCubit::Services uses{P::required(files, "FileService"), P::required(deviceImport, "DeviceImportService"),
                                 P::required(permission, "storage permission"),
                                 P::required(p.plugins().analytics, "analytics")};
        // AlertCubit and DeviceCubit are fetched from the provider when this factory runs, so
        // their factories must already be registered by then.
        return std::make_unique<MenuCubit>(l10n, p.get<AlertCubit>(), p.get<DeviceCubit>(), std::move(uses));
    });
    provider.provide<DeviceCommandsCubit>([&l10n, devices = s.devices, users = s.users, wakeOnLan = s.wakeOnLan](P &p) {
        DeviceCommandsCubit::Services uses{P::required(devices, "DeviceService"), P::required(users, "UserService"),
                                           P::required(wakeOnLan, "WakeOnLanService"),
                                           P::required(p.plugins().storeReview, "store review")};
        // Shares the one AlertCubit with the menu, so command results appear in the same alert
        // stream.
        return std::make_unique<DeviceCommandsCubit>(l10n, p.get<AlertCubit>(), std::move(uses));
    });
    provider.provide<UriSchemeCubit>([&l10n, deepLinks = s.plugins.deepLinks](P &p) {
        // Depends on three other cubits, including DeviceCommandsCubit, which must therefore also
        // be registered before this factory runs.
        return std::make_unique<UriSchemeCubit>(l10n, p.get<AlertCubit>(), p.get<DeviceCubit>(),
                                                p.get<DeviceCommandsCubit>(), P::required(deepLinks, "deep links"));
    });
    // The messenger is passed on without going through P::required, unlike the Wi-Fi plugin.
    provider.provide<NetworkInfoCubit>([messenger = s.messenger, wifi = s.plugins.wifiInfo](P &) {
        return std::make_unique<NetworkInfoCubit>(messenger, P::required(wifi, "Wi-Fi information"));
    });
    provider.provide<DeviceManagementCubit>([](P &) { return std::make_unique<DeviceManagementCubit>(); });
    provider.provide<SlideUpPanelCubit>([](P &) { return std::make_unique<SlideUpPanelCubit>(); });
    provider.provide<KeyboardCubit>(
        [](P &p) { return std::make_unique<KeyboardCubit>(P::required(p.plugins().windowMetrics, "window metrics")); });
}

// Registers nothing: it returns two callables that the pages invoke, and takes analytics from the
// UiPlugins argument rather than from services.
PageFactories pageFactories(const AppServices &services, const UiPlugins &plugins)
{
    using P = CubitProvider;
    // These references only name members of services; the lambdas below capture copies, so they do
    // not depend on services staying alive.
    const std::shared_ptr<NetworkService> &network = services.network;
    const std::shared_ptr<platform::plugins::WifiInfo> &wifi = services.plugins.wifiInfo;
    return PageFactories{
        // Each visit of the scan page scans with a cubit of its own, which goes with the page.
        .makeScanCubit =
            [network, wifi, analytics = plugins.analytics] {
                // Each call builds a new cubit, so the P::required checks run on every visit to
                // the scan page rather than at startup.
                return std::make_unique<ScanNetworkDevicesCubit>(ScanNetworkDevicesCubit::Services{
                    P::required(network, "network service"), P::required(wifi, "Wi-Fi information"),
                    P::required(analytics, "analytics")});
            },
        .requestLocalNetworkPermission =
            [network, wifi] {
                // If either pointer is null, the request is skipped without a message; otherwise
                // the ask is started without being awaited, so the page does not wait for it.
                if (wifi && network)
                    platform::coro::startDetached(askForLocalNetwork(wifi, network), nullptr, lcAppCubits);
            },
    };
}

} // namespace app
