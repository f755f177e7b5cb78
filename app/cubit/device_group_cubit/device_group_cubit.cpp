/*
 * Keeps the folder list in step with the group store. Each change awaits the group service and
 * then calls loadGroups, which reads every folder again and emits them as one new state. After
 * every await a QPointer checks that the cubit still exists before it touches its members or
 * reloads. A service exception leaves the coroutine before the reload, so nothing is emitted.
 */
#include "cubit/device_group_cubit/device_group_cubit.h"

#include <QPointer>

#include <stdexcept>
#include <utility>

namespace app {

DeviceGroupCubit::DeviceGroupCubit(DeviceGroupState initialState, std::shared_ptr<GroupService> groupService,
                                   QObject *parent)
    : Cubit(std::move(initialState), parent)
    , _groupService(std::move(groupService))
{
    // Rejecting a null service here lets every method below dereference it without a check.
    if (!_groupService)
        throw std::invalid_argument("DeviceGroupCubit needs the group service");
}

QCoro::Task<> DeviceGroupCubit::loadGroups()
{
    const QPointer<DeviceGroupCubit> self(this);
    auto groups = co_await _groupService->groups();
    if (!self)
        co_return;
    // The whole list is replaced, so a folder removed from the store disappears here too.
    emit(DeviceGroupState{std::move(groups)});
}

QCoro::Task<> DeviceGroupCubit::addGroup(QString name)
{
    const QPointer<DeviceGroupCubit> self(this);
    // Named, not a temporary inside the co_await: GCC 12 destroys such a
    // temporary twice, and the name's text with it.
    const DeviceGroup group{std::nullopt, std::move(name)};
    co_await _groupService->addGroup(group);
    if (self)
        co_await loadGroups();
}

QCoro::Task<> DeviceGroupCubit::updateGroup(DeviceGroup group)
{
    const QPointer<DeviceGroupCubit> self(this);
    co_await _groupService->updateGroup(group);
    if (self)
        co_await loadGroups();
}

QCoro::Task<> DeviceGroupCubit::deleteGroup(DeviceGroup group)
{
    const QPointer<DeviceGroupCubit> self(this);
    co_await _groupService->deleteGroup(group);
    if (self)
        co_await loadGroups();
}

} // namespace app
