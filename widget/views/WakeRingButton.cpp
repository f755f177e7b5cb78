/*
 * Builds the device's wake intent and paints the wake button in layers: an optional shadow disc,
 * the filled ring, a stroke inset inside its edge, then the power icon at the centre. Each layer
 * covers the one before it.
 */
#include "widget/views/WakeRingButton.h"

#include "widget/WakeOnLanIntent.h"
#include "widget/views/WakeGradientIcon.h"

#include <QRadialGradient>

#include <algorithm>

namespace widget {

std::shared_ptr<const platform::widgetkit::AppIntent> WakeRingButton::intent() const
{
    // Each call makes a new intent for deviceId and hands it out as shared const.
    return std::make_shared<WakeOnLanIntent>(deviceId);
}

void WakeRingButton::paint(QPainter &painter, const QRectF &ring, const WidgetLook &look) const
{
    const WidgetStyle &style = look.style;
    if (!look.accented && look.light) {
        // A soft shadow: the ring's disc blurred by `ringShadowRadius`, moved down.
        const QPointF centre = ring.center() + QPointF(0, style.ringShadowOffsetY);
        const qreal radius = ring.width() / 2 + style.ringShadowRadius;
        QRadialGradient shadow(centre, radius);
        const QColor colour = withOpacity(wakeColors::gradientEnd, wakeColors::shadowOpacity);
        // The shadow keeps full colour out to the ring's radius minus the blur, then fades to
        // transparent at the ring's radius plus the blur; e.g. a ring of 86 with blur 9 gives
        // radius 52 and a solid stop at 34 / 52 ≈ 0.65.
        const qreal solid = std::max<qreal>(0, (ring.width() / 2 - style.ringShadowRadius) / radius);
        shadow.setColorAt(0, colour);
        shadow.setColorAt(solid, colour);
        // Same colour at zero alpha, so the fade changes only opacity, not hue.
        shadow.setColorAt(1, withOpacity(colour, 0));
        painter.setPen(Qt::NoPen);
        painter.setBrush(shadow);
        painter.drawEllipse(centre, radius, radius);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(look.accented ? whiteAt(0.10) : look.palette.widgetCard);
    painter.drawEllipse(ring);
    // Drawn inside the edge: the stroke's centre line is half a width in.
    const qreal half = style.ringLineWidth / 2;
    painter.setPen(QPen(look.accented ? whiteAt(0.20) : look.palette.widgetRing, style.ringLineWidth));
    painter.setBrush(Qt::NoBrush);
    // Insetting by half the line width on every side keeps the stroke's outer edge on the ring's
    // square.
    painter.drawEllipse(ring.adjusted(half, half, -half, -half));
    WakeGradientIcon{QStringLiteral("PowerOn"), style.ringIconSize}.paint(painter, ring.center(), look);
}

} // namespace widget
