#pragma once

#include "cubit/device_group_cubit/device_group_state.h"
#include "platform/bloc/Cubit.h"
#include "services/group.service.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

namespace app {

// The folder list. Every change is followed by a reload from the store; a store
// failure fails the call and publishes nothing.
class DeviceGroupCubit final : public platform::bloc::Cubit<DeviceGroupState>
{
public:
    // `initialState` holds the folders start-up loaded; `groupService` is needed.
    DeviceGroupCubit(DeviceGroupState initialState, std::shared_ptr<GroupService> groupService,
                     QObject *parent = nullptr);

    QCoro::Task<> loadGroups();
    // Stores a new folder with that name.
    QCoro::Task<> addGroup(QString name);
    QCoro::Task<> updateGroup(DeviceGroup group);
    // The folder's devices lose their folder in the store; the device list is
    // not reloaded here (the caller does that with DeviceCubit::loadDevices).
    QCoro::Task<> deleteGroup(DeviceGroup group);

private:
    std::shared_ptr<GroupService> _groupService;
};

} // namespace app
