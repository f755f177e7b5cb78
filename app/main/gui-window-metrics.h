#pragma once

#include "cubit/keyboard_cubit/window_metrics.h"

namespace app {

// The metrics as Qt reports them: the input method's keyboard rectangle and the
// pixel ratio of the window with the focus (the application's highest while
// none has it). Desktop sessions rarely have an on-screen keyboard, so the inset
// is usually 0. Made once at start-up (with the UiPlugins) and handed to the
// keyboard cubit.
class GuiWindowMetrics final : public WindowMetrics
{
    Q_OBJECT

public:
    explicit GuiWindowMetrics(QObject *parent = nullptr);

    qreal bottomViewInset() const override;
    qreal devicePixelRatio() const override;
};

} // namespace app
