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
#include "cubit/slide_up_panel_cubit/slide_up_panel_cubit.h"
#include "cubit/theme_cubit/theme_cubit.h"
#include "cubit/uri_scheme_cubit/uri_scheme_cubit.h"
#include "main/cubit-provider.h"

#include <memory>
#include <utility>

namespace app {

void provideAppCubits(CubitProvider &provider, StartupLoads loads, const AppLocalizations &localizations)
{
    using P = CubitProvider;
    const auto &l10n = localizations;

    provider.provide<AlertCubit>([](P &) { return std::make_unique<AlertCubit>(); });
    // Follows the appearance from then on, so the root widget need not pass changes on.
    provider.provide<ThemeCubit>([](P &p) { return std::make_unique<ThemeCubit>(p.appearance()); });
    provider.provide<OnboardingCubit>([complete = loads.onboardingComplete](P &p) {
        return std::make_unique<OnboardingCubit>(complete, P::required(p.services().users, "UserService"));
    });
    // Open on the first run only; collection follows the loaded status from the start.
    provider.provide<PrivacyPolicyCubit>([status = loads.privacyPolicyStatus](P &p) {
        const AppServices &s = p.services();
        return std::make_unique<PrivacyPolicyCubit>(
            PrivacyPolicyState{.isOpen = status == PrivacyPolicyStatus::REQUIRED, .status = status},
            PrivacyPolicyCubit::Services{P::required(s.users, "UserService"),
                                         P::required(p.plugins().analytics, "analytics"),
                                         P::required(s.plugins.crashReporting, "crash reporting")});
    });
    provider.provide<DeviceCubit>([devices = std::move(loads.devices)](P &p) {
        const AppServices &s = p.services();
        DevicePtr selected = devices.isEmpty() ? nullptr : devices.first();
        return std::make_unique<DeviceCubit>(DeviceState{devices, std::move(selected)},
                                             DeviceCubit::Services{P::required(s.devices, "DeviceService"),
                                                                   P::required(s.watch, "WatchService"),
                                                                   P::required(s.plugins.widgetReload, "widget reload"),
                                                                   P::required(p.plugins().haptics, "haptics")});
    });
    provider.provide<DeviceGroupCubit>([groups = std::move(loads.groups)](P &p) {
        return std::make_unique<DeviceGroupCubit>(DeviceGroupState{groups},
                                                  P::required(p.services().groups, "GroupService"));
    });
    provider.provide<MenuCubit>([&l10n](P &p) {
        const AppServices &s = p.services();
        MenuCubit::Services services{P::required(s.files, "FileService"),
                                     P::required(s.deviceImport, "DeviceImportService"),
                                     P::required(s.plugins.storagePermission, "storage permission"),
                                     P::required(p.plugins().analytics, "analytics")};
        return std::make_unique<MenuCubit>(l10n, p.get<AlertCubit>(), p.get<DeviceCubit>(), std::move(services));
    });
    provider.provide<DeviceCommandsCubit>([&l10n](P &p) {
        const AppServices &s = p.services();
        DeviceCommandsCubit::Services services{
            P::required(s.devices, "DeviceService"), P::required(s.users, "UserService"),
            P::required(s.wakeOnLan, "WakeOnLanService"), P::required(s.plugins.storeReview, "store review")};
        return std::make_unique<DeviceCommandsCubit>(l10n, p.get<AlertCubit>(), std::move(services));
    });
    provider.provide<UriSchemeCubit>([&l10n](P &p) {
        return std::make_unique<UriSchemeCubit>(l10n, p.get<AlertCubit>(), p.get<DeviceCubit>(),
                                                p.get<DeviceCommandsCubit>(),
                                                P::required(p.services().plugins.deepLinks, "deep links"));
    });
    provider.provide<NetworkInfoCubit>([](P &p) {
        return std::make_unique<NetworkInfoCubit>(p.services().messenger,
                                                  P::required(p.services().plugins.wifiInfo, "Wi-Fi information"));
    });
    provider.provide<DeviceManagementCubit>([](P &) { return std::make_unique<DeviceManagementCubit>(); });
    provider.provide<SlideUpPanelCubit>([](P &) { return std::make_unique<SlideUpPanelCubit>(); });
    provider.provide<KeyboardCubit>(
        [](P &p) { return std::make_unique<KeyboardCubit>(P::required(p.plugins().windowMetrics, "window metrics")); });
}

} // namespace app
