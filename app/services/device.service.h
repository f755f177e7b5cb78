#pragma once

#include "helpers/database-provider.helper.h"
#include "types/device-command.h"
#include "types/device.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>

#include <memory>
#include <optional>

namespace app {

class NetworkService;

// The devices table. Holds no cache: every call reads or writes the file.
class DeviceService
{
public:
    // Statements run on the connection `database` gives; power commands leave
    // through `network`. The devices read reach the network with `deviceNetwork`
    // (none: no pinger, the system resolver).
    DeviceService(DatabaseProvider database, std::shared_ptr<NetworkService> network,
                  std::optional<DeviceNetwork> deviceNetwork = std::nullopt);

    // Every stored device in storage (row id) order, each a new object. A row
    // that cannot be made into a Device (a NULL where a value is needed, a ping
    // address that is not an IP literal) is left in the file, logged and skipped,
    // so one old row cannot take the whole list down.
    QCoro::Task<QList<DevicePtr>> devices();

    // INSERT OR REPLACE of the device's row: without an id SQLite assigns one,
    // with the id of a stored row that row is replaced. The new id is not returned.
    QCoro::Task<> addDevice(const Device &device);
    // Writes every column into the row with the device's id; no id, no change.
    QCoro::Task<> updateDevice(const Device &device);
    // Deletes the row with the device's id; no id, no change.
    QCoro::Task<> deleteDevice(const Device &device);

    // Resolves the wake address, then sends the power-command datagram to it.
    // Throws what the resolution or the socket threw.
    QCoro::Task<> sendDeviceCommand(const Device &device, DeviceCommand command);

    // The datagram's bytes: {"MacAddress":<text as stored>,"Command":<number>},
    // in this key order and without white space.
    static QByteArray deviceCommandPayload(const MacAddress &macAddress, DeviceCommand command);

private:
    DatabaseProvider _database;
    std::shared_ptr<NetworkService> _network;
    std::optional<DeviceNetwork> _deviceNetwork;
};

} // namespace app
