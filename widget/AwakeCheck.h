#pragma once

#include "host/shared/Device.h"
#include "host/shared/SimplePingAdapter.h"
#include "widget/WidgetDevice.h"

#include <QCoro/QCoroTask>

#include <chrono>

namespace widget {

// How long the widget waits for a device to answer.
struct AwakeCheckTiming
{
    // The answer is "asleep" once this has passed without a reply.
    std::chrono::milliseconds fallback{1500};
    // The ping's own time-out, in seconds.
    double pingTimeout = 1.5;
    host::SimplePingAdapter::Options pingOptions;
};

// The device with whether it answers one ping: true for a reply, false for a
// failure, the ping's time-out or no reply before the fallback. Whichever
// comes first decides, once; a later one changes nothing. Never fails.
// Call on the main thread (the echo client needs its event loop).
QCoro::Task<WidgetDevice> pingAwakeState(host::Device device, AwakeCheckTiming timing = {});

} // namespace widget
