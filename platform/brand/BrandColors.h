#pragma once

#include <QRgb>

namespace platform::brand {

// The brand gradient runs from blue at its top-leading corner to purple at its
// bottom-trailing one; App, the widget and the watch paint it alike.
inline constexpr QRgb blue = 0xFF21A9E4;
inline constexpr QRgb purple = 0xFF6152E7;

} // namespace platform::brand
