#include "services/device.service.h"

#include "helpers/store-database.helper.h"
#include "platform/channels/CompanionAgent.h"
#include "platform/channels/DeviceDatabaseFile.h"
#include "services/network.service.h"

#include <QHash>
#include <QLoggingCategory>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>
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

// Reads the columns of SELECT id, name, ipAddress, macAddress, port, pingAddress, groupId by position.
enum DeviceColumn { idColumn, nameColumn, ipAddressColumn, macAddressColumn, portColumn, pingColumn, groupColumn };

QString requiredText(const sqlite::Statement &row, int column)
{
    if (row.columnType(column) == sqlite::Statement::Type::Text)
        return row.text(column);
    throw StoreError(QStringLiteral("%1 is not text").arg(deviceColumns.at(column)));
}

qint64 requiredInteger(const sqlite::Statement &row, int column)
{
    if (row.columnType(column) == sqlite::Statement::Type::Integer)
        return row.integer(column);
    throw StoreError(QStringLiteral("%1 is not an integer").arg(deviceColumns.at(column)));
}

std::optional<qint64> optionalInteger(const sqlite::Statement &row, int column)
{
    if (row.columnType(column) == sqlite::Statement::Type::Null)
        return std::nullopt;
    return requiredInteger(row, column);
}

// An IP literal straight from the column's bytes: the common IPv4 case needs no text copy.
std::optional<QHostAddress> ipLiteral(QByteArrayView utf8)
{
    char buffer[INET6_ADDRSTRLEN + 1];
    // Longer text, or text with a NUL in it, is no literal.
    if (utf8.size() >= qsizetype(sizeof buffer) || utf8.contains('\0'))
        return std::nullopt;
    std::memcpy(buffer, utf8.data(), size_t(utf8.size()));
    buffer[utf8.size()] = '\0';
    in_addr v4{};
    if (inet_pton(AF_INET, buffer, &v4) == 1)
        return QHostAddress(ntohl(v4.s_addr));
    in6_addr v6{};
    if (inet_pton(AF_INET6, buffer, &v6) == 1)
        return QHostAddress(reinterpret_cast<const quint8 *>(&v6));
    return std::nullopt;
}

// A stored device as read on the database thread; the Device itself is made on the caller's.
struct DeviceRow
{
    qint64 id;
    QString name;
    QString ipAddress;
    QString macAddress;
    int port;
    QHostAddress pingAddress;
    std::optional<qint64> groupId;
};

DeviceRow deviceFromRow(const sqlite::Statement &row)
{
    const qint64 id = requiredInteger(row, idColumn);
    QString name = requiredText(row, nameColumn);
    QString ipAddress = requiredText(row, ipAddressColumn);
    QString macAddress = requiredText(row, macAddressColumn);
    const qint64 port = requiredInteger(row, portColumn);
    if (port < std::numeric_limits<int>::min() || port > std::numeric_limits<int>::max())
        throw StoreError(QStringLiteral("port is out of range"));
    // Rows stored before the column existed ping their wake address.
    const bool pingIsNull = row.columnType(pingColumn) == sqlite::Statement::Type::Null;
    if (!pingIsNull && row.columnType(pingColumn) != sqlite::Statement::Type::Text)
        throw StoreError(QStringLiteral("pingAddress is not text"));
    const auto pingAddress = ipLiteral(row.utf8(pingIsNull ? ipAddressColumn : pingColumn));
    if (!pingAddress)
        throw StoreError(pingIsNull ? QStringLiteral("no ping address, and the wake address is not an IP literal")
                                    : QStringLiteral("the ping address is not an IP literal"));
    return DeviceRow{id,
                     std::move(name),
                     std::move(ipAddress),
                     std::move(macAddress),
                     int(port),
                     *pingAddress,
                     optionalInteger(row, groupColumn)};
}

// Runs on the database thread. One statement, read by position: a list of ten thousand
// devices loads in milliseconds.
QList<DeviceRow> readDeviceRows(sqlite::Database &db)
{
    sqlite::Statement rows =
        db.prepare(QStringLiteral("SELECT id, name, ipAddress, macAddress, port, pingAddress, groupId FROM devices"));
    QList<DeviceRow> result;
    while (rows.step()) {
        try {
            result.append(deviceFromRow(rows));
        } catch (const StoreError &error) {
            const qint64 id =
                rows.columnType(idColumn) == sqlite::Statement::Type::Integer ? rows.integer(idColumn) : -1;
            qCWarning(lcDeviceStore).noquote() << "skipping device row" << id << "-" << error.reason();
        }
    }
    return result;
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
    return storeQuery(std::move(database), [sql = std::move(sql), arguments = std::move(arguments)](
                                               sqlite::Database &db) { db.execute(sql, arguments); });
}

// Holds the network service: the caller's service may go while the address resolves.
QCoro::Task<> sendCommand(std::shared_ptr<NetworkService> network, QCoro::Task<QHostAddress> address,
                          QByteArray payload)
{
    const QHostAddress resolved = co_await std::move(address);
    co_await network->sendUdpPacket(resolved, payload);
}

} // namespace

DeviceService::DeviceService(DatabaseProvider database, std::shared_ptr<NetworkService> network,
                             std::optional<DeviceNetwork> deviceNetwork)
    : _database(std::move(database))
    , _network(std::move(network))
    , _deviceNetwork(std::move(deviceNetwork))
{
}

QCoro::Task<QList<DevicePtr>> DeviceService::devices()
{
    // Copied first: the service may be gone once the database answers.
    const std::optional<DeviceNetwork> network = _deviceNetwork;
    const QList<DeviceRow> rows = co_await storeQuery(_database, readDeviceRows);
    QList<DevicePtr> result;
    result.reserve(rows.size());
    for (const DeviceRow &row : rows)
        result.append(std::make_shared<Device>(row.name, row.ipAddress, MacAddress(row.macAddress), row.port,
                                               row.pingAddress, row.id, row.groupId, network));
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
