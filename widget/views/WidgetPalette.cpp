/*
 * Holds the two fixed palettes as function-local statics returned by reference and picks one by
 * colour scheme. Also supplies small colour helpers: an opacity scaler that multiplies the
 * existing alpha, white at an opacity, and a two-stop diagonal gradient.
 */
#include "widget/views/WidgetPalette.h"

namespace widget {

const WidgetPalette &WidgetPalette::light()
{
    // Aggregate initialisation in declaration order: the eleven values fill widgetGradientStart
    // through notAwakeText one by one.
    static const WidgetPalette palette{
        QColor::fromRgba(0xFFF5F6FB), QColor::fromRgba(0xFFE4E7F4), QColor::fromRgba(0xFFFFFFFF),
        QColor::fromRgba(0xFFE4E1FB), QColor::fromRgba(0xFF1A1C24), QColor::fromRgba(0xFF6B7080),
        QColor::fromRgba(0xFFB3B8C9), QColor::fromRgba(0xFF2BB673), QColor::fromRgba(0xFFE5484D),
        QColor::fromRgba(0xFF1B8650), QColor::fromRgba(0xFFC42F35),
    };
    return palette;
}

const WidgetPalette &WidgetPalette::dark()
{
    static const WidgetPalette palette{
        QColor::fromRgba(0xFF1E2230), QColor::fromRgba(0xFF10121A), QColor::fromRgba(0xFF292E3D),
        QColor::fromRgba(0xFF3A3564), QColor::fromRgba(0xFFF2F3F7), QColor::fromRgba(0xFF9AA0B3),
        QColor::fromRgba(0xFF59607A), QColor::fromRgba(0xFF34C77F), QColor::fromRgba(0xFFF2555A),
        QColor::fromRgba(0xFF62DC9E), QColor::fromRgba(0xFFFF7E82),
    };
    return palette;
}

const WidgetPalette &WidgetPalette::forScheme(platform::widgetkit::ColorScheme scheme)
{
    switch (scheme) {
    case platform::widgetkit::ColorScheme::light:
        return light();
    case platform::widgetkit::ColorScheme::dark:
        return dark();
    }
    // Any scheme value not returned above is undefined behaviour here.
    Q_UNREACHABLE();
}

QColor whiteAt(qreal opacity)
{
    return withOpacity(Qt::white, opacity);
}

QColor withOpacity(QColor color, qreal opacity)
{
    // Alpha is multiplied, not replaced; e.g. opacity 0.15 on a colour already at 0.5 gives 0.075,
    // and opacity 0 always gives full transparency.
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

QLinearGradient diagonalGradient(const QRectF &rect, const QColor &start, const QColor &end)
{
    // The end points are in rect's own coordinates, so the gradient only lines up when filling
    // that same rect.
    QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
    gradient.setColorAt(0, start);
    gradient.setColorAt(1, end);
    return gradient;
}

} // namespace widget
