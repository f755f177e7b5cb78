#pragma once

#include <QAnyStringView>
#include <QBrush>
#include <QPainter>
#include <QRectF>

namespace watch {

// The watch's own vector images, drawn in one brush so a gradient or a single colour can
// fill them: the actions' "PowerOn", "PowerOff", "Reboot", "Sleep", "Lock", the empty
// list's "Computer", and the symbols "checkmark", "xmark" and "exclamationmark.triangle".
struct WatchImages
{
    // False (nothing drawn) for a name that is none of the above.
    static bool paint(QPainter &painter, QAnyStringView name, const QRectF &rect, const QBrush &brush);
};

} // namespace watch
