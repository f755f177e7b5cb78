#pragma once

#include "widget/views/WidgetLook.h"

#include <QPainter>
#include <QRectF>

namespace widget {

// The card behind a view's content: a rounded rectangle filled with white at 12 %
// in accented rendering and with "WidgetCard" otherwise.
struct WidgetCardBackground
{
    static QColor fill(const WidgetLook &look);
    static void paint(QPainter &painter, const QRectF &rect, const WidgetLook &look);
};

} // namespace widget
