#pragma once

#include "platform/widgetkit/host/WidgetDeclaration.h"
#include "widget/PelzuWidgetProvider.h"

namespace widget {

// The home-screen widget: one configured device, small or medium.
struct PelzuWidget
{
    static constexpr char kind[] = "PelzuWidget";

    static platform::widgetkit::WidgetDeclaration body(AwakeCheckTiming timing = {});
};

// The extension's widget and its five controls, in the bundle's order.
struct PelzuWidgetBundle
{
    static platform::widgetkit::WidgetBundle body(AwakeCheckTiming timing = {});
};

} // namespace widget
