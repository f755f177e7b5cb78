#pragma once

#include "platform/widgetkit/WidgetEnvironment.h"
#include "widget/views/WidgetLayout.h"
#include "widget/views/WidgetPalette.h"

#include <QColor>

namespace widget {

// What the widget's views read of the environment, resolved once per paint: the
// palette, the sizes, and the conditions that change colours.
struct WidgetLook
{
    const WidgetPalette &palette;
    const WidgetStyle &style;
    bool accented = false; // the tinted home screen: white overlays and "Text" instead of colours
    bool light = true;     // the light appearance (only the ring's shadow reads it)
    bool redacted = false; // the placeholder: shapes instead of texts

    static WidgetLook of(const platform::widgetkit::WidgetEnvironment &environment,
                         const WidgetStyle &style = WidgetStyle::standard());

    // In accented rendering the system tints primary content white.
    QColor text() const { return accented ? QColor(Qt::white) : palette.text; }
};

} // namespace widget
