#pragma once

#include "widget/views/WidgetLook.h"

#include <QPainter>
#include <QPointF>

namespace widget {

// The awake state on the device card: a checkmark or cross and its word on a
// tinted capsule, as wide as its text (at most `maxWidth`).
struct StatusPill
{
    bool isAwake = false;

    void paint(QPainter &painter, const QPointF &topLeft, qreal maxWidth, const WidgetLook &look) const;
};

} // namespace widget
