#pragma once

#include "widget/DeviceIntent.h"

namespace widget {

// Sends one power command to the companion agent on the device: the JSON
// datagram {"MacAddress": <stored MAC text>, "Command": <code>} to port 20388
// of the device's wake address. The MAC text is sent as stored, unchecked.
class PowerCommandIntent : public DeviceIntent
{
public:
    using DeviceIntent::DeviceIntent;

    // The command's wire code: shutdown 0, reboot 1, sleep 2, lock 3.
    virtual int command() const = 0;

    platform::widgetkit::IntentResult perform() const override;
};

class ShutdownIntent final : public PowerCommandIntent
{
public:
    using PowerCommandIntent::PowerCommandIntent;
    QString title() const override { return QStringLiteral("Shutdown Intent"); }
    int command() const override { return 0; }
};

class RebootIntent final : public PowerCommandIntent
{
public:
    using PowerCommandIntent::PowerCommandIntent;
    QString title() const override { return QStringLiteral("Reboot Intent"); }
    int command() const override { return 1; }
};

class SleepIntent final : public PowerCommandIntent
{
public:
    using PowerCommandIntent::PowerCommandIntent;
    QString title() const override { return QStringLiteral("Sleep Intent"); }
    int command() const override { return 2; }
};

class LockIntent final : public PowerCommandIntent
{
public:
    using PowerCommandIntent::PowerCommandIntent;
    QString title() const override { return QStringLiteral("Lock Intent"); }
    int command() const override { return 3; }
};

} // namespace widget
