/*
 * Paints the drag handle as a flat, fixed-size pill in its style colour; nothing about it reacts
 * to input or theme.
 */
#include "widgets/drag-handle.widget.h"

#include <QPainter>

namespace app {

DragHandle::DragHandle(QWidget *parent, const DragHandleStyle &style)
    : QWidget(parent)
    , _style(style)
{
    setFixedSize(style.size);
}

void DragHandle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(_style.color);
    // Half the height as the corner radius makes both ends fully round: 5 high gives 2.5.
    const qreal radius = height() / 2.0;
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
}

} // namespace app
