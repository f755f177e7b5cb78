#pragma once

#include "platform/widgetkit/WidgetFamily.h"
#include "widget/views/WidgetLook.h"

#include <QPainter>
#include <QSizeF>

namespace widget {

// No device configured: a dashed badge with a computer, the title and a hint to
// pick a device, centred on a WidgetCardBackground. Takes no taps.
struct NoDeviceView
{
    void paint(QPainter &painter, platform::widgetkit::WidgetFamily family, const QSizeF &size,
               const WidgetLook &look) const;
};

} // namespace widget
