#pragma once

#include "host/shared/Device.h"
#include "platform/widgetkit/AppIntent.h"

#include <QtGlobal>

#include <QString>

#include <optional>

namespace widget {

// An intent that acts on one stored device, named by its row id. Every run
// reads the device afresh, so an edited address, MAC or port is used at once.
class DeviceIntent : public platform::widgetkit::AppIntent
{
public:
    // The id starts empty: a run then does nothing.
    DeviceIntent();
    explicit DeviceIntent(qint64 deviceId);
    explicit DeviceIntent(std::optional<qint64> deviceId);

    const platform::widgetkit::IntentParameter<qint64> &deviceId() const { return _deviceId; }

protected:
    struct Target
    {
        host::Device device;
        QString address; // the wake address, resolved now
    };
    // The device as stored now with its resolved wake address; none without an
    // id, without a row (deleted, or the store unreadable) or when the address
    // does not resolve. Blocks while it reads and resolves.
    std::optional<Target> target() const;

private:
    platform::widgetkit::IntentParameter<qint64> _deviceId;
};

} // namespace widget
