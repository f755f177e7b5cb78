/*
 * Builds the brand gradients: a diagonal accent across the given rectangle, and a vertical
 * background that runs from translucent brand colours into opaque black.
 */
#include "watch/WatchPalette.h"

#include "platform/brand/BrandColors.h"

namespace watch {

QLinearGradient WatchPalette::accentGradient(const QRectF &rect)
{
    QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
    gradient.setColorAt(0, QColor::fromRgba(platform::brand::blue));
    gradient.setColorAt(1, QColor::fromRgba(platform::brand::purple));
    return gradient;
}

QLinearGradient WatchPalette::backgroundGradient(const QRectF &rect)
{
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    // These stops are translucent, so whatever is painted beneath, such as the window's black
    // fill, shows through.
    gradient.setColorAt(0, withOpacity(QColor::fromRgba(platform::brand::blue), 0.35));
    gradient.setColorAt(0.5, withOpacity(QColor::fromRgba(platform::brand::purple), 0.2));
    gradient.setColorAt(1, QColor(Qt::black));
    return gradient;
}

} // namespace watch
