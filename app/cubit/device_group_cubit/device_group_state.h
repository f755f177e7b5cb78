#pragma once

#include "types/device-group.h"

#include <QList>

namespace app {

// The folders, ordered by name as the store lists them.
struct DeviceGroupState
{
    QList<DeviceGroup> groups;
};

} // namespace app
