/*
 * Turns a sliding panel into the device panel. It sets the content and the open height, forwards
 * the requests of SlideUpPanelCubit's controller, and follows the theme's card colour. It also
 * answers the controller's opened and closed signals with analytics, a wake-status check and a
 * reset of the page stack.
 */
#include "pages/device-panel.helper.h"

#include "cubit/device_cubit/device_cubit.h"
#include "cubit/device_management_cubit/device_management_cubit.h"
#include "cubit/slide_up_panel_cubit/slide_up_panel_cubit.h"
#include "cubit/theme_cubit/theme_cubit.h"
#include "main/cubit-provider.h"
#include "pages/device-management.page.h"
#include "platform/bloc/Bloc.h"
#include "platform/plugins/analytics/Analytics.h"
#include "platform/ui/SlidingPanel.h"
#include "platform/ui/SlidingPanelController.h"
#include "widgets/slide-up-panel.helper.h"

#include <QMarginsF>

namespace app {

DeviceManagement *attachDevicePanel(platform::ui::SlidingPanel &panel, CubitProvider &cubits,
                                    const AppLocalizations &localizations, platform::plugins::Analytics &analytics)
{
    auto *content = new DeviceManagement(cubits, localizations, analytics);
    panel.setContent(content);
    // The open height depends only on the panel's height, with zero margins.
    panel.setOpenHeight([](const QSize &size) { return SlideUpPanelHelper::maxHeight(size.height(), QMarginsF()); });

    platform::ui::SlidingPanelController *controller = panel.controller();
    // The state never changes its controller, so hearing it once is enough.
    controller->takeRequestsFrom(cubits.get<SlideUpPanelCubit>().state().panelController.get());

    // The flag is copied into the mutable lambda, so the first theme is applied without animation
    // and later changes animate.
    bool first = true;
    platform::bloc::builder(cubits.get<ThemeCubit>(), &panel, [&panel, first](const ThemeState &state) mutable {
        panel.setSheetColor(state.theme.cardColor, first ? platform::ui::Motion::Jump : platform::ui::Motion::Animate);
        first = false;
    });

    QObject::connect(controller, &platform::ui::SlidingPanelController::opened, &panel, [&cubits, &analytics] {
        analytics.logEvent(QStringLiteral("open_device_selection"));
        analytics.logScreenView(QStringLiteral("DeviceSelection"));
        // The awake status is refreshed only when a device is selected.
        if (const DevicePtr &selected = cubits.get<DeviceCubit>().state().selectedDevice)
            selected->updateAwakeStatus();
    });
    QObject::connect(controller, &platform::ui::SlidingPanelController::closed, &panel, [&cubits, &analytics] {
        analytics.logEvent(QStringLiteral("close_device_selection"));
        analytics.logScreenView(QStringLiteral("Home"));
        // Closing leaves a single SelectDeviceState, so the next opening starts from the device
        // list whatever page was shown.
        cubits.get<DeviceManagementCubit>().reset(platform::bloc::makeState<SelectDeviceState>());
    });
    return content;
}

} // namespace app
