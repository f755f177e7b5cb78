#pragma once

#include "platform/widgetkit/WidgetFamily.h"
#include "widget/WidgetDevice.h"
#include "widget/views/WidgetLook.h"

#include <QPainter>
#include <QSizeF>

#include <array>

namespace widget {

// A configured device: the DeviceCard above the WakeRingButton, and in the medium
// family the PowerActionsGrid beside them.
struct DeviceView
{
    // How far each button is pressed in (PressableButtonStyle's scale), 1 when not.
    struct Pressed
    {
        qreal ring = 1;
        std::array<qreal, 4> tiles{1, 1, 1, 1};
    };

    WidgetDevice device;

    void paint(QPainter &painter, platform::widgetkit::WidgetFamily family, const QSizeF &size, const Pressed &pressed,
               const WidgetLook &look) const;
};

} // namespace widget
