#pragma once

#include "platform/brand/BrandColors.h"

#include <QRgb>

// Fixed colours used directly, whatever the theme (0xAARRGGBB).
namespace app::colors {

inline constexpr QRgb brandBlue = platform::brand::blue;
inline constexpr QRgb brandPurple = platform::brand::purple;
inline constexpr QRgb successGreen = 0xFF21E486;
inline constexpr QRgb errorRed = 0xFFE42121;
inline constexpr QRgb pendingAmber = 0xFFE4A021; // "Pinging", "VPN active", "Different subnet"
inline constexpr QRgb warningYellow = 0xFFE7C652;
inline constexpr QRgb snackBarGrey = 0xFF242424;
inline constexpr QRgb inactiveGrey = 0xFFD3D2D4;

} // namespace app::colors
