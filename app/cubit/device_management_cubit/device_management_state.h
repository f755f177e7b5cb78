#pragma once

#include "types/device-group.h"
#include "types/device.h"

#include <QtGlobal>

#include <optional>
#include <utility>

namespace app {

// One page of the device panel. States are immutable and compared by identity:
// two states with the same content are still two pages.
struct DeviceManagementState
{
    enum class Kind {
        FolderList,
        SelectDevice,
        FolderContents,
        AddDevice,
        EditDevice,
        ScanDevices,
        AddGroup,
        EditGroup
    };

    virtual ~DeviceManagementState() = default;

    // What to match on: a switch over it without a default names a missed page.
    virtual Kind kind() const = 0;

protected:
    DeviceManagementState() = default;
};

// The folder list.
struct FolderListState final : DeviceManagementState
{
    Kind kind() const override { return Kind::FolderList; }
};

// The folder list, as the panel shows it after closing.
struct SelectDeviceState final : DeviceManagementState
{
    Kind kind() const override { return Kind::SelectDevice; }
};

// The devices of one folder, or of all devices when `group` is none.
struct FolderContentsState final : DeviceManagementState
{
    Kind kind() const override { return Kind::FolderContents; }
    explicit FolderContentsState(std::optional<DeviceGroup> folder = std::nullopt)
        : group(std::move(folder))
    {
    }

    std::optional<DeviceGroup> group;
};

// The add-device form, prefilled from `device` (found by the scan) when given,
// with `groupId` preselected when given.
struct AddDeviceState final : DeviceManagementState
{
    Kind kind() const override { return Kind::AddDevice; }
    explicit AddDeviceState(DevicePtr prefill = nullptr, std::optional<qint64> folderId = std::nullopt)
        : device(std::move(prefill))
        , groupId(folderId)
    {
    }

    DevicePtr device;
    std::optional<qint64> groupId;
};

// The edit-device form for `device`.
struct EditDeviceState final : DeviceManagementState
{
    Kind kind() const override { return Kind::EditDevice; }
    explicit EditDeviceState(DevicePtr edited)
        : device(std::move(edited))
    {
    }

    DevicePtr device;
};

// The network scan, opened from the folder `groupId` (none: from all devices).
struct ScanDevicesState final : DeviceManagementState
{
    Kind kind() const override { return Kind::ScanDevices; }
    explicit ScanDevicesState(std::optional<qint64> folderId = std::nullopt)
        : groupId(folderId)
    {
    }

    std::optional<qint64> groupId;
};

// The folder form, adding a folder.
struct AddGroupState final : DeviceManagementState
{
    Kind kind() const override { return Kind::AddGroup; }
};

// The folder form, renaming `group`.
struct EditGroupState final : DeviceManagementState
{
    Kind kind() const override { return Kind::EditGroup; }
    explicit EditGroupState(DeviceGroup folder)
        : group(std::move(folder))
    {
    }

    DeviceGroup group;
};

} // namespace app
