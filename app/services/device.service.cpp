#include "services/device.service.h"

#include "helpers/ip-address.helper.h"
#include "helpers/store-database.helper.h"
#include "platform/channels/CompanionAgent.h"
#include "platform/channels/DeviceDatabaseFile.h"
#include "services/network.service.h"

#include <QHash>
#include <QLoggingCategory>

#include <limits>
#include <optional>
#include <utility>
#include <variant>

Q_LOGGING_CATEGORY(lcDeviceStore, "pelzu.store.devices")

namespace app {

namespace {

using sqlite::Value;

// Column order of the table, which the host's reader relies on.
const QStringList deviceColumns = platform::channels::DeviceDatabaseFile::deviceColumns();

QString requiredText(const sqlite::Row &row, const QString &column)
{
    if (const auto *text = std::get_if<QString>(&row.value(column)))
        return *text;
    throw StoreError(QStringLiteral("%1 is not text").arg(column));
}

qint64 requiredInteger(const sqlite::Row &row, const QString &column)
{
    if (const auto *integer = std::get_if<qint64>(&row.value(column)))
        return *integer;
    throw StoreError(QStringLiteral("%1 is not an integer").arg(column));
}

std::optional<qint64> optionalInteger(const sqlite::Row &row, const QString &column)
{
    if (std::holds_alternative<std::monostate>(row.value(column)))
        return std::nullopt;
    return requiredInteger(row, column);
}

DevicePtr deviceFromRow(const sqlite::Row &row)
{
    const qint64 id = requiredInteger(row, QStringLiteral("id"));
    QString name = requiredText(row, QStringLiteral("name"));
    QString ipAddress = requiredText(row, QStringLiteral("ipAddress"));
    QString macAddress = requiredText(row, QStringLiteral("macAddress"));
    const qint64 port = requiredInteger(row, QStringLiteral("port"));
    if (port < std::numeric_limits<int>::min() || port > std::numeric_limits<int>::max())
        throw StoreError(QStringLiteral("port is out of range"));
    // Rows stored before the column existed ping their wake address.
    const Value &storedPing = row.value(QStringLiteral("pingAddress"));
    const bool pingIsNull = std::holds_alternative<std::monostate>(storedPing);
    const QString pingText = pingIsNull ? ipAddress : requiredText(row, QStringLiteral("pingAddress"));
    const auto pingAddress = IpAddressHelper::parse(pingText);
    if (!pingAddress)
        throw StoreError(pingIsNull ? QStringLiteral("no ping address, and the wake address is not an IP literal")
                                    : QStringLiteral("the ping address is not an IP literal"));
    const auto groupId = optionalInteger(row, QStringLiteral("groupId"));
    return std::make_shared<Device>(std::move(name), std::move(ipAddress), MacAddress(std::move(macAddress)), int(port),
                                    *pingAddress, id, groupId);
}

// The row values in column order, taken by name so the statement and the map cannot drift apart.
QList<Value> rowValues(const Device &device)
{
    QHash<QString, Value> byName;
    for (auto &[column, value] : device.toMap())
        byName.insert(column, std::move(value));
    QList<Value> values;
    values.reserve(deviceColumns.size());
    for (const QString &column : deviceColumns)
        values.append(byName.value(column));
    return values;
}

Value idOf(const Device &device)
{
    return device.id() ? Value(*device.id()) : Value();
}

QCoro::Task<> run(DatabaseProvider database, QString sql, QList<Value> arguments)
{
    const auto db = co_await storeDatabase(std::move(database));
    db->execute(sql, arguments);
}

// Holds the network service: the caller's service may go while the address resolves.
QCoro::Task<> sendCommand(std::shared_ptr<NetworkService> network, QCoro::Task<QHostAddress> address,
                          QByteArray payload)
{
    const QHostAddress resolved = co_await std::move(address);
    co_await network->sendUdpPacket(resolved, payload);
}

} // namespace

DeviceService::DeviceService(DatabaseProvider database, std::shared_ptr<NetworkService> network)
    : _database(std::move(database))
    , _network(std::move(network))
{
}

QCoro::Task<QList<DevicePtr>> DeviceService::devices()
{
    const auto db = co_await storeDatabase(_database);
    const QList<sqlite::Row> rows =
        db->query(QStringLiteral("SELECT id, name, ipAddress, macAddress, port, pingAddress, groupId FROM devices"));
    QList<DevicePtr> result;
    result.reserve(rows.size());
    for (const sqlite::Row &row : rows) {
        try {
            result.append(deviceFromRow(row));
        } catch (const StoreError &error) {
            const Value &id = row.at(0);
            qCWarning(lcDeviceStore).noquote()
                << "skipping device row" << (std::holds_alternative<qint64>(id) ? std::get<qint64>(id) : -1) << "-"
                << error.reason();
        }
    }
    co_return result;
}

QCoro::Task<> DeviceService::addDevice(const Device &device)
{
    // Values are taken now: the caller's device need not outlive the call.
    return run(_database,
               QStringLiteral("INSERT OR REPLACE INTO devices (id, name, ipAddress, macAddress, port, pingAddress, "
                              "groupId) VALUES (?, ?, ?, ?, ?, ?, ?)"),
               rowValues(device));
}

QCoro::Task<> DeviceService::updateDevice(const Device &device)
{
    QList<Value> arguments = rowValues(device);
    arguments.append(idOf(device));
    return run(_database,
               QStringLiteral("UPDATE devices SET id = ?, name = ?, ipAddress = ?, macAddress = ?, port = ?, "
                              "pingAddress = ?, groupId = ? WHERE id = ?"),
               std::move(arguments));
}

QCoro::Task<> DeviceService::deleteDevice(const Device &device)
{
    return run(_database, QStringLiteral("DELETE FROM devices WHERE id = ?"), {idOf(device)});
}

QCoro::Task<> DeviceService::sendDeviceCommand(const Device &device, DeviceCommand command)
{
    return sendCommand(_network, device.ipAddress(), deviceCommandPayload(device.macAddress(), command));
}

// The datagram carries the enumeration's numbers as the agent's command codes.
using AgentCommand = platform::channels::CompanionAgent::Command;
static_assert(int(DeviceCommand::SHUTDOWN) == int(AgentCommand::shutdown) &&
              int(DeviceCommand::REBOOT) == int(AgentCommand::reboot) &&
              int(DeviceCommand::SLEEP) == int(AgentCommand::sleep) &&
              int(DeviceCommand::LOCK) == int(AgentCommand::lock));

QByteArray DeviceService::deviceCommandPayload(const MacAddress &macAddress, DeviceCommand command)
{
    return platform::channels::CompanionAgent::powerCommandDatagram(macAddress.id, int(command));
}

} // namespace app
