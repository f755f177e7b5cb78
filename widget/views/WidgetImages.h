#pragma once

#include <QBrush>
#include <QImage>
#include <QString>

class QPainter;
class QRectF;

namespace widget {

// The extension's template images ("PowerOn", "PowerOff", "Reboot", "Sleep",
// "Lock", "Computer"): simple vector shapes, drawn in whatever fills them.
class WidgetImages
{
public:
    WidgetImages() = delete;

    static bool exists(const QString &name);
    // Draws `name` stretched over `rect`, filled with `fill` (a colour or a gradient in painter coordinates).
    static void draw(QPainter &painter, const QString &name, const QRectF &rect, const QBrush &fill);
};

} // namespace widget
