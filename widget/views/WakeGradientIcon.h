#pragma once

#include "widget/views/WidgetLook.h"

#include <QPainter>
#include <QPointF>
#include <QString>

namespace widget {

// An image of `size` by `size` filled with the wake gradient, or with "Text" in
// accented rendering.
struct WakeGradientIcon
{
    QString imageName;
    qreal size = 0;

    void paint(QPainter &painter, const QPointF &centre, const WidgetLook &look) const;
};

} // namespace widget
