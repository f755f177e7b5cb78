#pragma once

#include "platform/widgetkit/AppIntent.h"
#include "platform/widgetkit/WidgetConfiguration.h"
#include "widget/DeviceEntity.h"

#include <QList>
#include <QString>

namespace widget {

// The device a placed widget shows. Never run for an effect: the host builds
// it from the placement's stored choice.
struct PelzuWidgetConfigurationAppIntent
{
    static constexpr char title[] = "Pelzu Widget Configuration";
    static constexpr char deviceParameter[] = "device";

    platform::widgetkit::IntentParameter<DeviceEntity> device{QStringLiteral("Device"), std::nullopt};

    static PelzuWidgetConfigurationAppIntent from(const platform::widgetkit::WidgetConfiguration &configuration);
    // The one parameter as the host's editor offers it.
    static QList<platform::widgetkit::ConfigurationParameter> parameters();
};

// The device a placed control acts on.
struct PelzuControlConfigurationIntent
{
    static constexpr char title[] = "controlConfigurationTitle"; // a localisation key
    static constexpr char deviceParameter[] = "device";

    platform::widgetkit::IntentParameter<DeviceEntity> device{QStringLiteral("device"), std::nullopt};

    static PelzuControlConfigurationIntent from(const platform::widgetkit::WidgetConfiguration &configuration);
    static QList<platform::widgetkit::ConfigurationParameter> parameters();
};

} // namespace widget
