#pragma once

#include "platform/ui/SwipeActionPane.h"

#include <QRectF>

#include <vector>

class QPainter;

namespace platform::ui {

// Where a row's revealed actions lie and how they are drawn, for a given
// swipe offset; shared by the row widget and by lists that paint rows
// themselves.
//
// Up to the pane's extent the actions scroll in with the row, each taking its
// flex share of the open pane. Past it (a dismissible pane being dragged or
// dismissed) they are drawn as an inverse drawer: the inner actions stay
// with the content edge while the outermost one grows from the row's edge
// over them until it fills the row.
class SwipePanePainter
{
public:
    struct Placed
    {
        int index; // into the pane's actions
        QRectF rect;
    };

    // In drawing order (the last lies on top). `offset` is the controller's
    // (-1..1); `rightToLeft` swaps start and end.
    static std::vector<Placed> layout(const QRectF &row, const SwipeActionPane &pane, SwipeSide side, qreal offset,
                                      bool rightToLeft);

    // The topmost action under `point`, or -1.
    static int actionAt(const std::vector<Placed> &placed, const QPointF &point);

    static void paint(QPainter &painter, const SwipeActionPane &pane, const std::vector<Placed> &placed,
                      const SwipeRowStyle &style);

    // The label and icon colour when the action names none.
    static QColor defaultForeground(const QColor &background);
};

} // namespace platform::ui
