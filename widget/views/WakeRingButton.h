#pragma once

#include "platform/widgetkit/AppIntent.h"
#include "widget/views/WidgetLook.h"

#include <QPainter>
#include <QRectF>

#include <memory>

namespace widget {

// The wake button: a ring around the wake icon, with a soft shadow in the light
// full-colour look; a tap runs the wake intent for the device.
struct WakeRingButton
{
    qint64 deviceId = 0;

    std::shared_ptr<const platform::widgetkit::AppIntent> intent() const;
    // `ring` is the ring's square.
    void paint(QPainter &painter, const QRectF &ring, const WidgetLook &look) const;
};

} // namespace widget
