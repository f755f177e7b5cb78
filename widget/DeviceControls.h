#pragma once

#include "platform/widgetkit/ControlDeclaration.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace widget {

// One quick control per device action; everything that differs between them.
struct DeviceControl
{
    QString kind;
    QString displayNameKey;
    QString descriptionKey;
    QString labelKey; // the title while no device is configured
    QString systemImage;
    // The action's intent for a device id (empty when no device is configured).
    std::function<std::shared_ptr<const platform::widgetkit::AppIntent>(std::optional<qint64>)> makeIntent;

    // The control as the bundle declares it: a button that runs this action's
    // intent for the configured device (an empty id when there is none).
    platform::widgetkit::ControlDeclaration declaration() const;
};

DeviceControl WakeDeviceControl();
DeviceControl ShutdownDeviceControl();
DeviceControl RebootDeviceControl();
DeviceControl SleepDeviceControl();
DeviceControl LockDeviceControl();

// The five, in the bundle's order.
QList<DeviceControl> deviceControls();

} // namespace widget
