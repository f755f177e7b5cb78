#pragma once

#include <QRgb>

// Fixed colours used directly, whatever the theme (0xAARRGGBB).
namespace app::colors {

inline constexpr QRgb brandBlue = 0xFF21A9E4;
inline constexpr QRgb brandPurple = 0xFF6152E7;
inline constexpr QRgb successGreen = 0xFF21E486;
inline constexpr QRgb errorRed = 0xFFE42121;
inline constexpr QRgb pendingAmber = 0xFFE4A021; // "Pinging", "VPN active", "Different subnet"
inline constexpr QRgb warningYellow = 0xFFE7C652;
inline constexpr QRgb snackBarGrey = 0xFF242424;
inline constexpr QRgb inactiveGrey = 0xFFD3D2D4;

} // namespace app::colors
