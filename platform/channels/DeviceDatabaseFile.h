#pragma once

#include <QLatin1StringView>
#include <QString>
#include <QStringList>

#include <array>

namespace platform::channels {

// The device database file: App is its one writer; the host, the widget extension
// and the intents extension read it in their own processes. What they must agree
// on is here: where the file lies and the column order of table `devices`, which
// the readers read by position.
namespace DeviceDatabaseFile {

// The application group whose container holds the file.
inline constexpr QLatin1StringView appGroupId("group.com.pelzu");
// The file, relative to the container.
inline constexpr QLatin1StringView relativePath(".database/database.db");

// The columns of table `devices`, in their fixed order. Later schema versions may
// only append.
enum class DeviceColumn : int {
    id = 0,
    name = 1,
    ipAddress = 2,
    macAddress = 3,
    port = 4,
    pingAddress = 5,
    groupId = 6,
};
inline constexpr std::array<QLatin1StringView, 7> deviceColumnNames = {
    QLatin1StringView("id"),         QLatin1StringView("name"), QLatin1StringView("ipAddress"),
    QLatin1StringView("macAddress"), QLatin1StringView("port"), QLatin1StringView("pingAddress"),
    QLatin1StringView("groupId"),
};

constexpr int position(DeviceColumn column)
{
    return static_cast<int>(column);
}

// The names in column order.
QStringList deviceColumns();
// The file's path under `folder` (the container, or the fallback folder), cleaned.
QString path(const QString &folder);

} // namespace DeviceDatabaseFile

} // namespace platform::channels
