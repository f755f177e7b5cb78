#pragma once

#include "widgets/gradient-button.widget.h"

namespace app::styles {

// The main button of the onboarding pages, the consent sheet and the scan
// introduction: a pill 160 wide (wider only for a longer label) and 47 high.
inline const GradientButtonStyle overlayGradientButton = [] {
    GradientButtonStyle style = gradientButton;
    style.minimumSize = QSize(160, 47);
    return style;
}();

} // namespace app::styles
