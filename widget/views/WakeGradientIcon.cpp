/*
 * Centres a square image on a point and fills it through WidgetImages, either with the wake
 * gradient laid across the icon's own square or, in accented rendering, with the look's text
 * colour.
 */
#include "widget/views/WakeGradientIcon.h"

#include "widget/views/WidgetImages.h"

namespace widget {

void WakeGradientIcon::paint(QPainter &painter, const QPointF &centre, const WidgetLook &look) const
{
    QRectF icon(0, 0, size, size);
    icon.moveCenter(centre);
    const QBrush fill = look.accented
                            ? QBrush(look.text())
                            : QBrush(diagonalGradient(icon, wakeColors::gradientStart, wakeColors::gradientEnd));
    WidgetImages::draw(painter, imageName, icon, fill);
}

} // namespace widget
