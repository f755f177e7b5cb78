#pragma once

#include "host/shared/DeviceStoreError.h"

#include <QString>

#include <chrono>
#include <memory>

struct sqlite3;

namespace host {

// Opens the database that App keeps in the application-group container (where, is
// platform/channels/DeviceDatabaseFile.h, shared with App). Keeps
// no connection: each caller opens its own and the connection closes itself.
class DBHelper
{
public:
    DBHelper() = delete;

    struct CloseConnection
    {
        void operator()(sqlite3 *connection) const noexcept;
    };
    using Connection = std::unique_ptr<sqlite3, CloseConnection>;

    // Long enough to outwait App's writes, short enough for a widget's time budget.
    static constexpr std::chrono::milliseconds defaultBusyTimeout{2000};

    // Creates the ".database" folder and an empty file when they are missing.
    // Prints "error creating database directory" or "error opening database" to
    // standard output when that step fails.
    static DeviceStoreResult<Connection> openDatabase();

    // How long a query waits while App holds the file locked. Safe to call from any thread.
    static void setBusyTimeout(std::chrono::milliseconds timeout);
    static std::chrono::milliseconds busyTimeout();
};

} // namespace host
