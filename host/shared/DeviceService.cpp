#include "host/shared/DeviceService.h"

#include "host/shared/DBHelper.h"
#include "platform/channels/DeviceDatabaseFile.h"

#include <sqlite3.h>

#include <memory>

namespace host {

namespace {

struct FinalizeStatement
{
    void operator()(sqlite3_stmt *statement) const noexcept { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

using platform::channels::DeviceDatabaseFile::DeviceColumn;
using platform::channels::DeviceDatabaseFile::position;

DeviceStoreError readError(sqlite3 *connection, int code)
{
    return DeviceStoreError{DeviceStoreError::Kind::Read, code, QString::fromUtf8(sqlite3_errmsg(connection))};
}

// A table that App has not created yet holds no device. Any other failure to
// prepare (busy, corrupt file) is an error.
bool hasNoDevicesTable(sqlite3 *connection)
{
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(connection, "SELECT 1 FROM sqlite_master WHERE name = 'devices' COLLATE NOCASE", -1, &raw,
                           nullptr) != SQLITE_OK)
        return false;
    const Statement statement(raw);
    return sqlite3_step(raw) == SQLITE_DONE;
}

// Columns past the end of an older, narrower table read as NULL.
bool isNull(sqlite3_stmt *statement, int column)
{
    return column >= sqlite3_column_count(statement) || sqlite3_column_type(statement, column) == SQLITE_NULL;
}

std::optional<QString> optionalText(sqlite3_stmt *statement, int column)
{
    if (isNull(statement, column))
        return std::nullopt;
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(statement, column)) : QString();
}

// NULL text (App never writes one) reads as empty text.
QString text(sqlite3_stmt *statement, int column)
{
    return optionalText(statement, column).value_or(QString());
}

// Read as 64 bits: nothing is cut off. NULL reads as 0.
qint64 integer(sqlite3_stmt *statement, int column)
{
    return isNull(statement, column) ? 0 : qint64(sqlite3_column_int64(statement, column));
}

Device readDevice(sqlite3_stmt *statement)
{
    Device device;
    device.id = integer(statement, position(DeviceColumn::id));
    device.name = text(statement, position(DeviceColumn::name));
    device._ipAddress = text(statement, position(DeviceColumn::ipAddress));
    device.macAddress = MacAddress(text(statement, position(DeviceColumn::macAddress)));
    device.port = integer(statement, position(DeviceColumn::port));
    // Rows stored before ping addresses existed are pinged at their wake address.
    device.pingAddress = optionalText(statement, position(DeviceColumn::pingAddress)).value_or(device._ipAddress);
    return device;
}

} // namespace

DeviceStoreResult<QList<Device>> DeviceService::getDevices()
{
    auto opened = DBHelper::openDatabase();
    if (!opened)
        return opened.error();
    sqlite3 *connection = opened.value().get();

    sqlite3_stmt *raw = nullptr;
    const int prepared = sqlite3_prepare_v2(connection, "SELECT * FROM devices;", -1, &raw, nullptr);
    const Statement statement(raw);
    if (prepared != SQLITE_OK) {
        if (hasNoDevicesTable(connection))
            return QList<Device>();
        return readError(connection, prepared);
    }

    QList<Device> devices;
    for (;;) {
        const int stepped = sqlite3_step(raw);
        if (stepped == SQLITE_DONE)
            return devices;
        if (stepped != SQLITE_ROW)
            return readError(connection, stepped);
        devices.append(readDevice(raw));
    }
}

DeviceStoreResult<std::optional<Device>> DeviceService::getDevice(qint64 id)
{
    auto opened = DBHelper::openDatabase();
    if (!opened)
        return opened.error();
    sqlite3 *connection = opened.value().get();

    sqlite3_stmt *raw = nullptr;
    const int prepared = sqlite3_prepare_v2(connection, "SELECT * FROM devices WHERE id = ?;", -1, &raw, nullptr);
    const Statement statement(raw);
    if (prepared != SQLITE_OK) {
        if (hasNoDevicesTable(connection))
            return std::optional<Device>();
        return readError(connection, prepared);
    }
    // Bound whole, so an id past 32 bits can never match a smaller one.
    if (const int bound = sqlite3_bind_int64(raw, 1, id); bound != SQLITE_OK)
        return readError(connection, bound);

    const int stepped = sqlite3_step(raw);
    if (stepped == SQLITE_ROW)
        return std::optional<Device>(readDevice(raw));
    if (stepped == SQLITE_DONE)
        return std::optional<Device>();
    return readError(connection, stepped);
}

} // namespace host
