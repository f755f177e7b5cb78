/*
 * Checks that the Linux storage permission always grants, and that StoragePermission::instance()
 * returns only what setInstance installed. A local DeniedPermission shows that the installed
 * object is the one asked, and the test leaves no instance installed when it ends.
 */
#include "platform/plugins/storage_permission/LinuxStoragePermission.h"
#include "support/WaitForTask.h"

#include <gtest/gtest.h>

using platform::plugins::PermissionStatus;
using platform::plugins::StoragePermission;

namespace {

// A StoragePermission that always answers Denied, so it cannot be mistaken for the Linux one.
class DeniedPermission final : public StoragePermission
{
public:
    QCoro::Task<PermissionStatus> request() override { co_return PermissionStatus::Denied; }
};

TEST(StoragePermissionTest, LinuxGrantsAndOnlyTheInstalledRequestIsInForce)
{
    EXPECT_EQ(testsupport::waitForTask(platform::plugins::LinuxStoragePermission().request()),
              PermissionStatus::Granted);

    // Nothing is installed before setInstance is called, so instance() is null.
    EXPECT_EQ(StoragePermission::instance(), nullptr);
    StoragePermission::setInstance(std::make_shared<DeniedPermission>());
    EXPECT_EQ(testsupport::waitForTask(StoragePermission::instance()->request()), PermissionStatus::Denied);

    // Reset so that no later test finds this denying instance still in force.
    StoragePermission::setInstance(nullptr);
    EXPECT_EQ(StoragePermission::instance(), nullptr);
}

} // namespace
