#pragma once

#include <QCoro/QCoroTask>

#include <memory>

namespace platform::plugins {

enum class PermissionStatus { Granted, Denied, PermanentlyDenied };

// Asks the user for access to shared storage.
class StoragePermission
{
public:
    virtual ~StoragePermission() = default;

    // Asks (or answers at once when already decided) and gives the answer.
    virtual QCoro::Task<PermissionStatus> request() = 0;

    // The request in force: the one the program installed at start-up, null before.
    static std::shared_ptr<StoragePermission> instance();

    // Installs the request in force; a null pointer leaves none.
    static void setInstance(std::shared_ptr<StoragePermission> permission);
};

} // namespace platform::plugins
