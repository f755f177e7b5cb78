/*
 * Turns open and close calls into signals; whichever panel listens does the animating.
 */
#include "cubit/slide_up_panel_cubit/panel_controller.h"

namespace app {

PanelController::PanelController(QObject *parent)
    : QObject(parent)
{
}

void PanelController::open()
{
    Q_EMIT openRequested();
}

void PanelController::close()
{
    Q_EMIT closeRequested();
}

} // namespace app
