/*
 * Turns a placement's stored configuration into the widget's and the control's configuration
 * intents, and describes their single device parameter for the host's editor. Both intents read
 * the same parameter name. A stored value that is absent, or whose identifier is not decimal,
 * leaves the device empty.
 */
#include "widget/ConfigurationIntents.h"

#include "widget/WidgetStrings.h"

namespace widget {

namespace {

// Reads one named parameter's reference. The result is empty when nothing is stored or the
// reference does not convert into a device.
std::optional<DeviceEntity> storedDevice(const platform::widgetkit::WidgetConfiguration &configuration,
                                         const char *parameter)
{
    const auto reference = configuration.value(QString::fromLatin1(parameter));
    return reference ? DeviceEntity::fromReference(*reference) : std::nullopt;
}

} // namespace

PelzuWidgetConfigurationAppIntent
PelzuWidgetConfigurationAppIntent::from(const platform::widgetkit::WidgetConfiguration &configuration)
{
    PelzuWidgetConfigurationAppIntent intent;
    intent.device.value = storedDevice(configuration, deviceParameter);
    return intent;
}

QList<platform::widgetkit::ConfigurationParameter> PelzuWidgetConfigurationAppIntent::parameters()
{
    // The label comes from a default-constructed intent, so it is the title set in the struct. The
    // picker's options are produced on demand by the device query each time the editor asks.
    return {{QString::fromLatin1(deviceParameter),
             WidgetStrings::text(PelzuWidgetConfigurationAppIntent().device.title), &DeviceEntity::Query::options}};
}

PelzuControlConfigurationIntent
PelzuControlConfigurationIntent::from(const platform::widgetkit::WidgetConfiguration &configuration)
{
    PelzuControlConfigurationIntent intent;
    intent.device.value = storedDevice(configuration, deviceParameter);
    return intent;
}

QList<platform::widgetkit::ConfigurationParameter> PelzuControlConfigurationIntent::parameters()
{
    return {{QString::fromLatin1(deviceParameter), WidgetStrings::text(PelzuControlConfigurationIntent().device.title),
             &DeviceEntity::Query::options}};
}

} // namespace widget
