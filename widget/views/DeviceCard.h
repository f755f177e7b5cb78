#pragma once

#include "widget/WidgetDevice.h"
#include "widget/views/WidgetLook.h"

#include <QPainter>
#include <QRectF>
#include <QUrl>

namespace widget {

// The device's name above its StatusPill on a WidgetCardBackground; a tap opens
// Pelzu on the device through link().
struct DeviceCard
{
    WidgetDevice device;

    // "pelzu://device/select?deviceId=<id>".
    static QUrl selectionLink(qint64 deviceId);
    QUrl link() const { return selectionLink(device.device.id); }

    // `card` is the whole card, `content` the part inside its padding.
    void paint(QPainter &painter, const QRectF &card, const QRectF &content, const WidgetLook &look) const;
};

} // namespace widget
