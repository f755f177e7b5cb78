#pragma once

#include "widget/views/ActionTile.h"
#include "widget/views/WidgetLook.h"

#include <QPainter>
#include <QRectF>

#include <array>

namespace widget {

// The medium widget's two-by-two grid of power actions for one device: shut
// down and restart above sleep and lock.
struct PowerActionsGrid
{
    qint64 deviceId = 0;

    // In reading order: shutdown, reboot, sleep, lock.
    std::array<ActionTile, 4> tiles() const;
    // Each tile in its cell, scaled about its centre by its pressed scale.
    void paint(QPainter &painter, const std::array<QRectF, 4> &cells, const std::array<qreal, 4> &scales,
               const WidgetLook &look) const;
};

} // namespace widget
