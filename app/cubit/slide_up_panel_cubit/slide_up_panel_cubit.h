#pragma once

#include "cubit/slide_up_panel_cubit/slide_up_panel_state.h"
#include "platform/bloc/Cubit.h"

namespace app {

// Opens and closes the device panel through its controller.
class SlideUpPanelCubit final : public platform::bloc::Cubit<SlideUpPanelState>
{
public:
    explicit SlideUpPanelCubit(QObject *parent = nullptr);

    // Asks the panel to animate fully open (true) or closed (false) without
    // waiting, then publishes the same state again. The panel's opened and
    // closed callbacks run when its animation ends.
    void setIsOpen(bool isOpen);
};

} // namespace app
