/*
 * Draws one of four pictures for an action's progress inside the given square. The idle image uses
 * the caller's brush. Sent and failed use fixed images and colours in smaller centred squares.
 * Sending draws an open arc that the caller rotates through spinnerTurn.
 */
#include "watch/ActionStateIcon.h"

#include "watch/WatchImages.h"
#include "watch/WatchPalette.h"

namespace watch {

void ActionStateIcon::paint(QPainter &painter, const QRectF &square, ActionState state, QAnyStringView imageName,
                            const QBrush &idleBrush, qreal spinnerTurn)
{
    // Returns a square with the same centre and a fraction of the width: 40 wide at 0.75 gives 30
    // wide, inset 5 on each side.
    const auto centred = [&](qreal fraction) {
        const qreal edge = square.width() * fraction;
        return QRectF(square.center().x() - edge / 2, square.center().y() - edge / 2, edge, edge);
    };
    switch (state) {
    case ActionState::idle:
        WatchImages::paint(painter, imageName, square, idleBrush);
        return;
    case ActionState::sending: {
        // save and restore keep this pen and render hint from leaking into the caller's painter.
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        // A tenth of the square's width, but never under 2 pixels, so small icons still show a
        // visible stroke.
        QPen pen(WatchPalette::secondaryText(), std::max<qreal>(2, square.width() / 10));
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        const QRectF ring = centred(0.7);
        // Qt arc angles are in sixteenths of a degree and run counter-clockwise from three
        // o'clock. Starting at 90 puts the start at the top, and subtracting turn × 360 turns it
        // clockwise; at 0.25 the start is at 0, three o'clock. The 270-degree span leaves a
        // quarter gap.
        painter.drawArc(ring, int((90 - spinnerTurn * 360) * 16), 270 * 16);
        painter.restore();
        return;
    }
    case ActionState::sent:
        WatchImages::paint(painter, u"checkmark", centred(0.75), WatchPalette::awakeGreen());
        return;
    case ActionState::failed:
        WatchImages::paint(painter, u"exclamationmark.triangle", centred(0.7), WatchPalette::errorCoral());
        return;
    }
}

} // namespace watch
