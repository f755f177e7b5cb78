#pragma once

#include "cubit/device_management_cubit/device_management_state.h"
#include "platform/bloc/Cubit.h"
#include "platform/bloc/StatePtr.h"

#include <vector>

namespace app {

using DeviceManagementStatePtr = platform::bloc::StatePtr<DeviceManagementState>;

// The device panel's page stack; the published state is the page shown.
class DeviceManagementCubit final : public platform::bloc::Cubit<DeviceManagementStatePtr>
{
public:
    // Shows the folder list. The stack holds a folder-list state of its own, not
    // the published one; both show the same page.
    explicit DeviceManagementCubit(QObject *parent = nullptr);

    // Bottom first; never empty. The last one is the page shown.
    const std::vector<DeviceManagementStatePtr> &stack() const { return _stack; }

    // Puts `state` on top and shows it.
    void push(DeviceManagementStatePtr state);

    // Goes back one page; with a single page nothing happens and nothing is emitted.
    void pop();

    // Leaves `state` alone on the stack (a new folder list when none) and shows it.
    void reset(DeviceManagementStatePtr state = {});

private:
    std::vector<DeviceManagementStatePtr> _stack;
};

} // namespace app
