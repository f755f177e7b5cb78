/*
 * Defines the five device quick controls and turns each into the declaration the host registers.
 * Each factory fills a DeviceControl with its kind, string keys, image name and a function that
 * builds the matching intent. When rendered, declaration() reads the configured device and
 * produces a button that runs the intent for that device's id. The button is labelled with the
 * device's stored name, or with the control's label text when no device is set.
 */
#include "widget/DeviceControls.h"

#include "widget/ConfigurationIntents.h"
#include "widget/PowerCommandIntent.h"
#include "widget/WakeOnLanIntent.h"
#include "widget/WidgetStrings.h"

#include <memory>

namespace widget {

using platform::widgetkit::AppIntent;
using platform::widgetkit::ControlButtonTemplate;
using platform::widgetkit::ControlDeclaration;
using platform::widgetkit::WidgetConfiguration;

namespace {

// Gives each control a plain function that builds its own intent type for an id. An empty id
// yields an intent whose run does nothing.
template <typename Intent> std::shared_ptr<const AppIntent> makeIntent(std::optional<qint64> deviceId)
{
    return std::make_shared<Intent>(deviceId);
}

} // namespace

ControlDeclaration DeviceControl::declaration() const
{
    ControlDeclaration declaration;
    declaration.kind = kind;
    declaration.displayName = WidgetStrings::text(displayNameKey);
    declaration.description = WidgetStrings::text(descriptionKey);
    declaration.parameters = PelzuControlConfigurationIntent::parameters();
    declaration.promptsForUserConfiguration = true;
    // The control is copied into the closure, so the content function stays usable after this
    // DeviceControl is gone.
    declaration.content = [control = *this](const WidgetConfiguration &configuration) {
        const auto device = PelzuControlConfigurationIntent::from(configuration).device.value;
        // Without a configured device, the title falls back to the label key's text, for example
        // "wakeUp" for the wake control, and the intent gets an empty id.
        return ControlButtonTemplate{
            device ? device->name : WidgetStrings::text(control.labelKey),
            control.systemImage,
            control.makeIntent(device ? std::optional<qint64>(device->id) : std::nullopt),
        };
    };
    return declaration;
}

DeviceControl WakeDeviceControl()
{
    return {QStringLiteral("com.pelzu.control.wake"),
            QStringLiteral("controlWakeDisplayName"),
            QStringLiteral("controlWakeDescription"),
            QStringLiteral("wakeUp"),
            QStringLiteral("poweron"),
            &makeIntent<WakeOnLanIntent>};
}

DeviceControl ShutdownDeviceControl()
{
    return {QStringLiteral("com.pelzu.control.shutdown"),
            QStringLiteral("controlShutdownDisplayName"),
            QStringLiteral("controlShutdownDescription"),
            QStringLiteral("shutdown"),
            QStringLiteral("poweroff"),
            &makeIntent<ShutdownIntent>};
}

DeviceControl RebootDeviceControl()
{
    return {QStringLiteral("com.pelzu.control.reboot"), QStringLiteral("controlRebootDisplayName"),
            QStringLiteral("controlRebootDescription"), QStringLiteral("reboot"),
            QStringLiteral("arrow.clockwise"),          &makeIntent<RebootIntent>};
}

DeviceControl SleepDeviceControl()
{
    return {QStringLiteral("com.pelzu.control.sleep"),
            QStringLiteral("controlSleepDisplayName"),
            QStringLiteral("controlSleepDescription"),
            QStringLiteral("sleep"),
            QStringLiteral("moon"),
            &makeIntent<SleepIntent>};
}

DeviceControl LockDeviceControl()
{
    return {QStringLiteral("com.pelzu.control.lock"),
            QStringLiteral("controlLockDisplayName"),
            QStringLiteral("controlLockDescription"),
            QStringLiteral("lock"),
            QStringLiteral("lock"),
            &makeIntent<LockIntent>};
}

// The list's order is the bundle's order: wake, shutdown, reboot, sleep, lock.
QList<DeviceControl> deviceControls()
{
    return {WakeDeviceControl(), ShutdownDeviceControl(), RebootDeviceControl(), SleepDeviceControl(),
            LockDeviceControl()};
}

} // namespace widget
