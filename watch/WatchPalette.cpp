#include "watch/WatchPalette.h"

namespace watch {

QLinearGradient WatchPalette::accentGradient(const QRectF &rect)
{
    QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
    gradient.setColorAt(0, QColor::fromRgba(0xFF21A9E4));
    gradient.setColorAt(1, QColor::fromRgba(0xFF6152E7));
    return gradient;
}

QLinearGradient WatchPalette::backgroundGradient(const QRectF &rect)
{
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, withOpacity(QColor::fromRgba(0xFF21A9E4), 0.35));
    gradient.setColorAt(0.5, withOpacity(QColor::fromRgba(0xFF6152E7), 0.2));
    gradient.setColorAt(1, QColor(Qt::black));
    return gradient;
}

} // namespace watch
