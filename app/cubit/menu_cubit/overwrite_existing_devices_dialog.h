#pragma once

#include "types/overwrite-existing-options.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace app {

// Asks, when devices already exist, whether the imported devices replace them.
// The menu gives MenuCubit::importDevices the dialog of its own window.
class OverwriteExistingDevicesDialog
{
public:
    virtual ~OverwriteExistingDevicesDialog() = default;

    // YES or NO, or none when the user dismissed the question.
    virtual QCoro::Task<std::optional<OverwriteExistingOptions>> ask() = 0;
};

} // namespace app
