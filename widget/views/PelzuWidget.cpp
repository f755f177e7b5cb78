/*
 * Declares the widget and the bundle that the extension hands to the host. The widget is an
 * intent-configured declaration that pairs PelzuWidgetProvider with PelzuWidgetEntryView under the
 * kind string. It is limited to the small and medium families.
 */
#include "widget/views/PelzuWidget.h"

#include "widget/DeviceControls.h"
#include "widget/WidgetStrings.h"
#include "widget/views/PelzuWidgetEntryView.h"

namespace widget {

using platform::widgetkit::WidgetFamily;

platform::widgetkit::WidgetDeclaration PelzuWidget::body(AwakeCheckTiming timing)
{
    auto declaration = platform::widgetkit::AppIntentConfiguration<PelzuWidgetProvider, PelzuWidgetEntryView>::declare(
        QString::fromLatin1(kind), std::make_shared<const PelzuWidgetProvider>(std::move(timing)));
    declaration.supportedFamilies = {WidgetFamily::systemSmall, WidgetFamily::systemMedium};
    declaration.displayName = WidgetStrings::text(u"Pelzu");
    declaration.description =
        WidgetStrings::text(u"widgetDescription", QStringLiteral("Widget to control devices within Pelzu"));
    return declaration;
}

platform::widgetkit::WidgetBundle PelzuWidgetBundle::body(AwakeCheckTiming timing)
{
    platform::widgetkit::WidgetBundle bundle;
    // The timing moves into the widget's provider; after it come the controls, in deviceControls'
    // order.
    bundle.widgets.append(PelzuWidget::body(std::move(timing)));
    for (const DeviceControl &control : deviceControls())
        bundle.controls.append(control.declaration());
    return bundle;
}

} // namespace widget
