#pragma once

#include "platform/plugins/storage_permission/StoragePermission.h"

namespace testsupport {

// Counts the requests and gives the answer the test chose.
class RecordingStoragePermission final : public platform::plugins::StoragePermission
{
public:
    QCoro::Task<platform::plugins::PermissionStatus> request() override
    {
        ++requests;
        co_return answer;
    }

    platform::plugins::PermissionStatus answer = platform::plugins::PermissionStatus::Granted;
    int requests = 0;
};

} // namespace testsupport
