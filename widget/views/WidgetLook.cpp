#include "widget/views/WidgetLook.h"

namespace widget {

using platform::widgetkit::ColorScheme;
using platform::widgetkit::RedactionReasons;
using platform::widgetkit::WidgetRenderingMode;

WidgetLook WidgetLook::of(const platform::widgetkit::WidgetEnvironment &environment, const WidgetStyle &style)
{
    const bool accented = environment.renderingMode == WidgetRenderingMode::accented;
    // The tinted home screen sits on a dark backdrop whatever the appearance.
    return {accented ? WidgetPalette::dark() : WidgetPalette::forScheme(environment.colorScheme), style, accented,
            environment.colorScheme == ColorScheme::light,
            environment.redactionReasons == RedactionReasons::placeholder};
}

} // namespace widget
