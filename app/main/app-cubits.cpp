#include "main/app-cubits.h"

#include "cubit/alert_cubit/alert_cubit.h"
#include "cubit/device_management_cubit/device_management_cubit.h"
#include "cubit/keyboard_cubit/keyboard_cubit.h"
#include "cubit/slide_up_panel_cubit/slide_up_panel_cubit.h"
#include "cubit/theme_cubit/theme_cubit.h"
#include "main/cubit-provider.h"

#include <memory>

namespace app {

void provideAppCubits(CubitProvider &provider)
{
    provider.provide<AlertCubit>([](CubitProvider &) { return std::make_unique<AlertCubit>(); });
    // Follows the appearance from then on, so the root widget need not pass changes on.
    provider.provide<ThemeCubit>([](CubitProvider &p) { return std::make_unique<ThemeCubit>(p.appearance()); });
    provider.provide<DeviceManagementCubit>([](CubitProvider &) { return std::make_unique<DeviceManagementCubit>(); });
    provider.provide<SlideUpPanelCubit>([](CubitProvider &) { return std::make_unique<SlideUpPanelCubit>(); });
    provider.provide<KeyboardCubit>(
        [](CubitProvider &) { return std::make_unique<KeyboardCubit>(std::make_shared<GuiWindowMetrics>()); });
}

} // namespace app
