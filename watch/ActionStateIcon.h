#pragma once

#include "watch/DeviceAction.h"

#include <QAnyStringView>
#include <QBrush>
#include <QPainter>
#include <QRectF>

namespace watch {

// What a control shows for its action's progress, centred in a size x size square: its
// image while idle (in `idleBrush`), a spinner while sending, a green checkmark once
// sent, a coral warning after a failure. `spinnerTurn` (0..1) is the spinner's phase.
struct ActionStateIcon
{
    static void paint(QPainter &painter, const QRectF &square, ActionState state, QAnyStringView imageName,
                      const QBrush &idleBrush, qreal spinnerTurn);
};

} // namespace watch
