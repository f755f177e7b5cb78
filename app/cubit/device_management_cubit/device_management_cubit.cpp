/*
 * Keeps a page stack beside the published state. push, pop and reset each change the stack and
 * then emit its top, so afterwards the published state is stack().back().
 */
#include "cubit/device_management_cubit/device_management_cubit.h"

#include <utility>

namespace app {

using platform::bloc::makeState;

DeviceManagementCubit::DeviceManagementCubit(QObject *parent)
    : Cubit(makeState<FolderListState>(), parent)
    , _stack{makeState<FolderListState>()}
{
}

void DeviceManagementCubit::push(DeviceManagementStatePtr state)
{
    _stack.push_back(state);
    emit(std::move(state));
}

void DeviceManagementCubit::pop()
{
    // Keeps at least one page, so back() below and stack() callers never see an empty stack.
    if (_stack.size() <= 1)
        return;
    _stack.pop_back();
    emit(_stack.back());
}

void DeviceManagementCubit::reset(DeviceManagementStatePtr state)
{
    // A null state would leave a null page on the stack; a fresh folder list takes its place.
    if (!state)
        state = makeState<FolderListState>();
    _stack.clear();
    _stack.push_back(state);
    emit(std::move(state));
}

} // namespace app
