/*
 * Builds the device form's five controls, each with its own validator and prefilled from the given
 * device or left empty, and checks them one by one in page order.
 */
#include "validators/device-form.h"

#include "types/device.h"
#include "validators/ip-address-validator.h"
#include "validators/mac-address-validator.h"
#include "validators/name-validator.h"
#include "validators/ping-address-validator.h"
#include "validators/port-validator.h"

#include <memory>

namespace app {

// A null device leaves every field empty; with one, the MAC field takes the address's id and the
// port field its number in decimal, so port 9 becomes "9".
DeviceForm::DeviceForm(const Device *device, const AppLocalizations &localizations)
    : name(device ? device->name() : QString(), std::make_unique<NameValidator>(localizations))
    , ipAddress(device ? device->ipAddressText() : QString(), std::make_unique<IpAddressValidator>(localizations))
    , pingAddress(device ? device->pingAddress().toString() : QString(),
                  std::make_unique<PingAddressValidator>(localizations))
    , macAddress(device ? device->macAddress().id : QString(), std::make_unique<MacAddressValidator>(localizations))
    , port(device ? QString::number(device->port()) : QString(), std::make_unique<PortValidator>(localizations))
{
}

DeviceForm::~DeviceForm() = default;

QList<FormControl *> DeviceForm::controls()
{
    // This list's order, not the members' declaration order, decides which failure validate()
    // reports first.
    return {&name, &macAddress, &ipAddress, &pingAddress, &port};
}

QList<const FormControl *> DeviceForm::controls() const
{
    return {&name, &macAddress, &ipAddress, &pingAddress, &port};
}

std::optional<QString> DeviceForm::validate() const
{
    // Stops at the first message, so with an empty name and a bad port only the name's message
    // comes back.
    for (const FormControl *control : controls()) {
        if (auto message = control->validate())
            return message;
    }
    return std::nullopt;
}

AddDeviceForm::AddDeviceForm(const Device *device, const AppLocalizations &localizations)
    : DeviceForm(device, localizations)
{
}

// Taking a reference means the edit page is always prefilled from a device, never empty.
EditDeviceForm::EditDeviceForm(const Device &device, const AppLocalizations &localizations)
    : DeviceForm(&device, localizations)
{
}

} // namespace app
