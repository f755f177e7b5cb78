#pragma once

#include "platform/widgetkit/WidgetFamily.h"

namespace platform::widgetkit {

enum class ColorScheme { light, dark };

// Full colour, or the tinted home-screen look where views draw in white and
// the primary text colour instead of their own colours.
enum class WidgetRenderingMode { fullColor, accented };

// Why a view hides its content: `placeholder` while it shows the sample entry the
// host has until the first timeline arrives. A redacted view draws shapes for its
// texts and takes no taps, so the sample is never taken for a real device.
enum class RedactionReasons { none, placeholder };

// What a widget's views read besides their entry.
struct WidgetEnvironment
{
    WidgetFamily family = WidgetFamily::systemSmall;
    ColorScheme colorScheme = ColorScheme::light;
    WidgetRenderingMode renderingMode = WidgetRenderingMode::fullColor;
    RedactionReasons redactionReasons = RedactionReasons::none;

    bool operator==(const WidgetEnvironment &) const = default;
};

} // namespace platform::widgetkit
