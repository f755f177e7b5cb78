#pragma once

#include "cubit/slide_up_panel_cubit/panel_controller.h"

#include <memory>

namespace app {

// The device panel's one state: the controller the home screen hands to the
// sliding panel. It never changes, so a screen that rebuilds from the state
// keeps the same controller.
struct SlideUpPanelState
{
    std::shared_ptr<PanelController> panelController;

    friend bool operator==(const SlideUpPanelState &, const SlideUpPanelState &) = default;
};

} // namespace app
