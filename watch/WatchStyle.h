#pragma once

#include <QFont>

namespace watch {

// Sizes of the watch views are given in watch points; on the desktop one point is drawn
// `scale` pixels wide so the small face stays readable.
struct WatchStyle
{
    static constexpr qreal scale = 1.5;
    // The watch face the window shows, in points.
    static constexpr qreal faceWidth = 198;
    static constexpr qreal faceHeight = 242;

    static constexpr qreal px(qreal points) { return points * scale; }

    static QFont font(qreal points, QFont::Weight weight)
    {
        QFont font;
        font.setPixelSize(qRound(px(points)));
        font.setWeight(weight);
        return font;
    }
    // Digits of equal width for MAC texts.
    static QFont monospacedDigits(qreal points)
    {
        QFont font(QStringLiteral("DejaVu Sans Mono"));
        font.setStyleHint(QFont::Monospace);
        font.setPixelSize(qRound(px(points)));
        return font;
    }
};

} // namespace watch
