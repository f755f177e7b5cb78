/*
 * Holds a single PanelController made at construction; setIsOpen forwards to it and emits the
 * unchanged state, whose copy shares that controller.
 */
#include "cubit/slide_up_panel_cubit/slide_up_panel_cubit.h"

#include <memory>

namespace app {

SlideUpPanelCubit::SlideUpPanelCubit(QObject *parent)
    : Cubit(SlideUpPanelState{std::make_shared<PanelController>()}, parent)
{
}

void SlideUpPanelCubit::setIsOpen(bool isOpen)
{
    const SlideUpPanelState current = state();
    if (isOpen)
        current.panelController->open();
    else
        current.panelController->close();
    emit(current);
}

} // namespace app
