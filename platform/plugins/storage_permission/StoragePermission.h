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

    // The request in force; the Linux one unless another has been set.
    static std::shared_ptr<StoragePermission> instance();

    // Replaces the request in force; a null pointer restores the Linux one.
    static void setInstance(std::shared_ptr<StoragePermission> permission);
};

} // namespace platform::plugins
