/*
 * Answers the configuration intent's device-options step. It reads all stored devices from
 * DeviceService and reports each as an option whose identifier is its decimal id and whose display
 * text is its name. A failed read still completes, with an empty collection and no error.
 */
#include "widget/intents/IntentHandler.h"

#include "host/shared/DeviceService.h"

namespace widget::intents {

void IntentHandler::provideDeviceOptionsCollectionForPelzuWidgetConfiguration(
    const PelzuWidgetConfigurationIntent &,
    std::function<void(std::optional<platform::intents::ObjectCollection<WidgetConfigurationDevice>>,
                       std::optional<platform::intents::IntentError>)>
        completion)
{
    QList<WidgetConfigurationDevice> items;
    const auto devices = host::DeviceService::getDevices();
    if (devices.hasValue()) {
        for (const host::Device &device : devices.value())
            items.append(WidgetConfigurationDevice(QString::number(device.id), device.name));
    }
    // Completion is called before returning, which answerRequest relies on because it reads the
    // result right after the call.
    completion(platform::intents::ObjectCollection<WidgetConfigurationDevice>(std::move(items)), std::nullopt);
}

} // namespace widget::intents
