#pragma once

#include "widget/DeviceIntent.h"

namespace widget {

// Sends the device's Wake-on-LAN magic packet to its wake address and port.
// Ends silently when there is nothing sensible to send.
class WakeOnLanIntent final : public DeviceIntent
{
public:
    using DeviceIntent::DeviceIntent;

    QString title() const override { return QStringLiteral("Wake On Lan Intent"); }
    platform::widgetkit::IntentResult perform() const override;
};

} // namespace widget
