#include "platform/plugins/storage_permission/StoragePermission.h"
#include "support/WaitForTask.h"

#include <gtest/gtest.h>

using platform::plugins::PermissionStatus;
using platform::plugins::StoragePermission;

namespace {

class DeniedPermission final : public StoragePermission
{
public:
    QCoro::Task<PermissionStatus> request() override { co_return PermissionStatus::Denied; }
};

TEST(StoragePermissionTest, LinuxGrantsAndAReplacementCanBeUndone)
{
    EXPECT_EQ(testsupport::waitForTask(StoragePermission::instance()->request()), PermissionStatus::Granted);

    StoragePermission::setInstance(std::make_shared<DeniedPermission>());
    EXPECT_EQ(testsupport::waitForTask(StoragePermission::instance()->request()), PermissionStatus::Denied);

    StoragePermission::setInstance(nullptr);
    EXPECT_EQ(testsupport::waitForTask(StoragePermission::instance()->request()), PermissionStatus::Granted);
}

} // namespace
