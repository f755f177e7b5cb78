#pragma once

#include "platform/widgetkit/WidgetFamily.h"

namespace platform::widgetkit {

enum class ColorScheme { light, dark };

// Full colour, or the tinted home-screen look where views draw in white and
// the primary text colour instead of their own colours.
enum class WidgetRenderingMode { fullColor, accented };

// What a widget's views read besides their entry.
struct WidgetEnvironment
{
    WidgetFamily family = WidgetFamily::systemSmall;
    ColorScheme colorScheme = ColorScheme::light;
    WidgetRenderingMode renderingMode = WidgetRenderingMode::fullColor;

    bool operator==(const WidgetEnvironment &) const = default;
};

} // namespace platform::widgetkit
