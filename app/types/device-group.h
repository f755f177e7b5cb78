#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace app {

// A folder of devices.
struct DeviceGroup
{
    std::optional<qint64> id; // none until stored; the store assigns it
    QString name;

    friend bool operator==(const DeviceGroup &, const DeviceGroup &) = default;
};

} // namespace app
