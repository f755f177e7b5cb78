#pragma once

namespace platform::plugins {
class Analytics;
}
namespace platform::ui {
class SlidingPanel;
}

namespace app {

class AppLocalizations;
class CubitProvider;
class DeviceManagement;

// Sets the home screen's sliding panel up as the device panel: DeviceManagement
// as its content, opened and closed by SlideUpPanelCubit's controller, open to
// SlideUpPanelHelper::maxHeight, closed out of sight, the sheet in the theme's
// card colour. When it has opened it logs "open_device_selection" and the
// "DeviceSelection" view and checks the selected device; when it has closed it
// logs "close_device_selection" and the "Home" view and resets the page stack
// to a single SelectDeviceState. The panel's own style gives the rest (radius
// 40, shadow, margins beyond 600, backdrop up to 0.5, parallax 0.1).
// Returns the content.
DeviceManagement *attachDevicePanel(platform::ui::SlidingPanel &panel, CubitProvider &cubits,
                                    const AppLocalizations &localizations, platform::plugins::Analytics &analytics);

} // namespace app
