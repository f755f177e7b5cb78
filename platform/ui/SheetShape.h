#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QRegion>

class QPainter;

namespace platform::ui {

// A sheet's outline: top corners rounded, bottom corners square.
QPainterPath roundedTopPath(const QRectF &rect, qreal radius);

// The pixels lying wholly inside that outline, as a mask for child widgets:
// the anti-aliased edge pixels are left to the sheet's own painting, so a
// child that shares the sheet's colour near the corners shows a smooth curve.
QRegion roundedTopRegion(const QSize &size, qreal radius);

// A blurred drop shadow around a rounded-top sheet, drawn from a small cached
// corner image stretched along the straight edges.
class SheetShadow
{
public:
    // `blurRadius` is the shadow's blur radius (standard deviation about
    // 0.58 times it, plus half a pixel).
    void paint(QPainter &painter, const QRectF &sheet, qreal radius, const QColor &color, qreal blurRadius);

    // How far the shadow reaches beyond the sheet's edge.
    static qreal extent(qreal blurRadius);

private:
    QImage _image;
    qreal _radius = -1;
    qreal _blur = -1;
    qreal _ratio = 0;
    QColor _color;
};

} // namespace platform::ui
