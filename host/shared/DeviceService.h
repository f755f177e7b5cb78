#pragma once

#include "host/shared/Device.h"
#include "host/shared/DeviceStoreError.h"

#include <QList>
#include <QtGlobal>

#include <optional>

namespace host {

// Reads App's `devices` table by column position: id, name, ipAddress,
// macAddress, port, pingAddress. Every call opens, queries and closes its own
// connection, so it may run on any thread and in several processes at once.
class DeviceService
{
public:
    DeviceService() = delete;

    // Every device in storage order. A file without a `devices` table gives the
    // empty list; a failed read gives the error, never a partial list.
    static DeviceStoreResult<QList<Device>> getDevices();

    // The device with that id, none when there is no such row.
    static DeviceStoreResult<std::optional<Device>> getDevice(qint64 id);
};

} // namespace host
