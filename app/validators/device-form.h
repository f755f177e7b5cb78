#pragma once

#include "validators/form-control.h"

#include <QList>
#include <QString>

#include <optional>

namespace app {

class AppLocalizations;
class Device;

// The five fields of the add-device and edit-device pages, each with its rule.
// The messages stay in the language of the texts the form was made with.
class DeviceForm
{
public:
    DeviceForm(const DeviceForm &) = delete;
    DeviceForm &operator=(const DeviceForm &) = delete;
    virtual ~DeviceForm();

    // In page order, which is also the order they are checked in: name, MAC, IP, ping, port.
    QList<FormControl *> controls();
    QList<const FormControl *> controls() const;

    // The first control's message in that order, or none when all are valid;
    // controls after the first failing one are not checked.
    std::optional<QString> validate() const;

    FormControl name;
    FormControl ipAddress;
    FormControl pingAddress;
    FormControl macAddress;
    FormControl port;

protected:
    // The texts of `device` as stored, or empty fields without one.
    DeviceForm(const Device *device, const AppLocalizations &localizations);
};

// The add-device page's form: empty, or prefilled from a device the scan found.
class AddDeviceForm final : public DeviceForm
{
public:
    explicit AddDeviceForm(const Device *device, const AppLocalizations &localizations);
};

// The edit-device page's form, prefilled from the device being edited.
class EditDeviceForm final : public DeviceForm
{
public:
    EditDeviceForm(const Device &device, const AppLocalizations &localizations);
};

} // namespace app
