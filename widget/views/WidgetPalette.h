#pragma once

#include "platform/brand/BrandColors.h"
#include "platform/widgetkit/WidgetEnvironment.h"

#include <QColor>
#include <QLinearGradient>

namespace widget {

// The extension's colour assets, each with a light and a dark value.
struct WidgetPalette
{
    QColor widgetGradientStart;
    QColor widgetGradientEnd;
    QColor widgetCard;
    QColor widgetRing;
    QColor text;
    QColor widgetSecondaryText;
    QColor widgetDashedBorder;
    QColor awake;
    QColor notAwake;
    QColor awakeText;
    QColor notAwakeText;

    static const WidgetPalette &light();
    static const WidgetPalette &dark();
    static const WidgetPalette &forScheme(platform::widgetkit::ColorScheme scheme);
};

// Fixed colours of the wake button.
namespace wakeColors {
inline const QColor gradientStart = QColor::fromRgba(platform::brand::blue);
inline const QColor gradientEnd = QColor::fromRgba(platform::brand::purple);
inline constexpr qreal shadowOpacity = 0.22;
} // namespace wakeColors

// White at `opacity`: what accented rendering draws instead of asset colours.
QColor whiteAt(qreal opacity);
QColor withOpacity(QColor color, qreal opacity);

// From `start` at the top-leading corner of `rect` to `end` at its bottom-trailing one.
QLinearGradient diagonalGradient(const QRectF &rect, const QColor &start, const QColor &end);

} // namespace widget
