#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QRectF>

namespace watch {

// The watch's fixed colours and gradients.
struct WatchPalette
{
    static QColor surface() { return QColor::fromRgba(0xFF171518); }
    static QColor outline() { return QColor::fromRgba(0xFF3D3A3D); }
    static QColor secondaryText() { return QColor::fromRgba(0xFFA5A5A5); }
    static QColor awakeGreen() { return QColor::fromRgba(0xFF21E486); }
    static QColor alertRed() { return QColor::fromRgba(0xFFE42121); }
    static QColor errorCoral() { return QColor::fromRgba(0xFFFF5A5A); }
    static QColor primaryText() { return QColor(Qt::white); }

    // The brand blue at the top-leading corner of `rect` to its purple at the bottom-trailing one.
    static QLinearGradient accentGradient(const QRectF &rect);
    // Top to bottom through the brand blue at 35 %, its purple at 20 % and opaque black.
    static QLinearGradient backgroundGradient(const QRectF &rect);

    static QColor withOpacity(QColor colour, qreal opacity)
    {
        colour.setAlphaF(opacity);
        return colour;
    }
};

} // namespace watch
