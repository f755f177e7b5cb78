#pragma once

#include "helpers/database-thread.helper.h"
#include "helpers/database.helper.h"
#include "helpers/sqlite.helper.h"
#include "helpers/store-database.helper.h"
#include "services/app-services.h"
#include "services/device-import.service.h"
#include "services/device.service.h"
#include "services/group.service.h"
#include "services/user.service.h"
#include "support/SqliteDump.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace testsupport {

// A database file of the current schema in a temporary folder, and the stores
// (DeviceService, GroupService, UserService, DeviceImportService) made over
// it, on a database thread of their own as start-up makes them. Tests read and
// write the same file through db(), a second connection on the test's thread,
// to set up rows and check what was stored. DeviceService sends power commands
// through `network`, when the test gives one, and the devices it reads reach the
// network with `deviceNetwork` (none: no pinger, the system resolver).
class TestStores
{
public:
    explicit TestStores(std::shared_ptr<app::NetworkService> network = nullptr,
                        std::optional<app::DeviceNetwork> deviceNetwork = std::nullopt)
    {
        if (!_folder.isValid())
            throw std::runtime_error("no temporary folder");
        _db = app::openDatabase(path());
        makeThread();
        makeStores(std::move(network), std::move(deviceNetwork));
    }
    // Opens a file the test has written itself (an older schema, say), upgrading it as start-up would.
    explicit TestStores(const std::function<void(const QString &path)> &writeFile)
    {
        if (!_folder.isValid())
            throw std::runtime_error("no temporary folder");
        writeFile(path());
        _db = app::openDatabase(path());
        makeThread();
        makeStores(nullptr, std::nullopt);
    }
    // The stores may be held longer, by cubits say; their thread stops here, before its file goes.
    ~TestStores() { _thread->close(); }
    TestStores(const TestStores &) = delete;
    TestStores &operator=(const TestStores &) = delete;

    QString path() const { return QDir(_folder.path()).filePath(QStringLiteral("database.db")); }
    app::sqlite::Database &db() { return *_db; }
    // What the stores are made with: the thread that holds their connection to the file.
    app::DatabaseProvider provider() const { return app::databaseProvider(_thread); }
    app::DatabaseThread &thread() { return *_thread; }

    std::shared_ptr<app::DeviceService> devices;
    std::shared_ptr<app::GroupService> groups;
    std::shared_ptr<app::UserService> users;
    std::shared_ptr<app::DeviceImportService> deviceImport;

    // Every service as start-up makes them (AppServices::make) over this file,
    // except that the devices read reach the network with `deviceNetwork`.
    app::AppServices appServices(platform::engine::BinaryMessenger *messenger, app::CorePlugins plugins,
                                 app::DeviceNetwork deviceNetwork) const
    {
        app::AppServices services = app::AppServices::make(messenger, provider(), std::move(plugins));
        services.devices = std::make_shared<app::DeviceService>(provider(), services.network, deviceNetwork);
        services.deviceNetwork = std::move(deviceNetwork);
        return services;
    }

    // Every row of a query, one "a|b|NULL" text per row ('text', integers bare).
    std::vector<std::string> dump(const QString &sql) { return dumpRows(*_db, sql); }

private:
    void makeThread()
    {
        _thread = std::make_shared<app::DatabaseThread>([path = path()] { return app::openDatabase(path); });
    }

    void makeStores(std::shared_ptr<app::NetworkService> network, std::optional<app::DeviceNetwork> deviceNetwork)
    {
        devices = std::make_shared<app::DeviceService>(provider(), std::move(network), std::move(deviceNetwork));
        groups = std::make_shared<app::GroupService>(provider());
        users = std::make_shared<app::UserService>(provider());
        deviceImport = std::make_shared<app::DeviceImportService>(provider());
    }

    QTemporaryDir _folder;
    std::shared_ptr<app::sqlite::Database> _db;
    std::shared_ptr<app::DatabaseThread> _thread;
};

} // namespace testsupport
