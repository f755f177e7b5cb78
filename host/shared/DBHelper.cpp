/*
 * Opens a fresh SQLite connection to the device database in the application-group container,
 * creating its folder first. It also applies a busy time-out that is shared across the whole
 * process through an atomic. Each open reads the time-out at that moment, so a call to
 * setBusyTimeout only affects connections opened afterwards. Each failure comes back as a
 * DeviceStoreError naming the step that failed.
 */
#include "host/shared/DBHelper.h"

#include "platform/channels/DeviceDatabaseFile.h"
#include "platform/plugins/app_group_directory/AppGroupDirectory.h"

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <limits>

namespace host {

namespace {

// Stored as int milliseconds because sqlite3_busy_timeout takes an int. It is atomic so that
// setters and openers on different threads always see a whole value.
std::atomic<int> busyTimeoutMs{int(DBHelper::defaultBusyTimeout.count())};

void print(const char *message)
{
    std::puts(message);
    std::fflush(stdout);
}

} // namespace

void DBHelper::CloseConnection::operator()(sqlite3 *connection) const noexcept
{
    sqlite3_close_v2(connection);
}

void DBHelper::setBusyTimeout(std::chrono::milliseconds timeout)
{
    // Clamped into the int range: for example, -5 ms becomes 0, which leaves no busy wait, and
    // 3,000,000,000 ms becomes 2147483647.
    busyTimeoutMs =
        int(std::clamp<std::chrono::milliseconds::rep>(timeout.count(), 0, std::numeric_limits<int>::max()));
}

std::chrono::milliseconds DBHelper::busyTimeout()
{
    return std::chrono::milliseconds(busyTimeoutMs.load());
}

DeviceStoreResult<DBHelper::Connection> DBHelper::openDatabase()
{
    using platform::channels::DeviceDatabaseFile::appGroupId;
    // The program installs the locator at start-up; without one there is no container to read.
    const auto locator = platform::plugins::AppGroupDirectory::instance();
    // A missing locator and a locator that reports no container both end as NoContainer.
    const auto container = locator ? locator->containerDirectory(QString(appGroupId)) : std::nullopt;
    if (!container)
        return DeviceStoreError{DeviceStoreError::Kind::NoContainer, 0,
                                QStringLiteral("no application-group container")};

    const QString path = platform::channels::DeviceDatabaseFile::path(*container);
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        print("error creating database directory");
        return DeviceStoreError{DeviceStoreError::Kind::CreateDirectory, 0,
                                QStringLiteral("cannot create %1").arg(folder)};
    }

    sqlite3 *raw = nullptr;
    // With sqlite3_open's default flags, the file is created when it is missing, so a first run
    // gets an empty database.
    const int rc = sqlite3_open(path.toUtf8().constData(), &raw);
    // SQLite hands out a connection even when the open fails; it must be closed too.
    Connection connection(raw);
    if (rc != SQLITE_OK) {
        print("error opening database");
        // If SQLite could not even allocate a connection, raw is null and only the generic text
        // for the result code is available.
        const QString message = raw ? QString::fromUtf8(sqlite3_errmsg(raw)) : QString::fromUtf8(sqlite3_errstr(rc));
        return DeviceStoreError{DeviceStoreError::Kind::Open, rc, QStringLiteral("%1: %2").arg(message, path)};
    }
    // Set only after a successful open. Queries on this connection then wait up to this long on a
    // locked file before failing with SQLITE_BUSY.
    sqlite3_busy_timeout(raw, busyTimeoutMs.load());
    return connection;
}

} // namespace host
