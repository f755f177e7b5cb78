/*
 * Resolves the card's fill from the look and paints a borderless rounded rectangle with the
 * style's corner radius. The fill can also be read on its own.
 */
#include "widget/views/WidgetCardBackground.h"

namespace widget {

QColor WidgetCardBackground::fill(const WidgetLook &look)
{
    return look.accented ? whiteAt(0.12) : look.palette.widgetCard;
}

void WidgetCardBackground::paint(QPainter &painter, const QRectF &rect, const WidgetLook &look)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill(look));
    painter.drawRoundedRect(rect, look.style.cardCornerRadius, look.style.cardCornerRadius);
}

} // namespace widget
