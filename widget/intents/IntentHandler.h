#pragma once

#include "widget/intents/PelzuWidgetIntents.h"

namespace widget::intents {

// Answers the widget configuration intent: the devices the user may pick.
// Implements only the required step; the system's defaults apply to the rest.
class IntentHandler final : public PelzuWidgetConfigurationIntentHandling
{
public:
    // Every stored device in storage order, identified by its id in decimal and
    // shown by its name, in one untitled section. Never an error: a store that
    // cannot be read gives an empty collection. The intent is not read.
    void provideDeviceOptionsCollectionForPelzuWidgetConfiguration(
        const PelzuWidgetConfigurationIntent &intent,
        std::function<void(std::optional<platform::intents::ObjectCollection<WidgetConfigurationDevice>>,
                           std::optional<platform::intents::IntentError>)>
            completion) override;
};

} // namespace widget::intents
