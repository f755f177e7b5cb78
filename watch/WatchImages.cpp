/*
 * Draws a fixed set of named icons as vector paths in one brush. Each drawing function works on a
 * 24 by 24 grid. paint picks a function by name, moves and scales the painter onto the target
 * rectangle, and remaps a gradient brush so it still spans that rectangle. Strokes use round caps
 * and joins, and cut-outs are made by subtracting paths so the background shows through them.
 */
#include "watch/WatchImages.h"

#include <QPainterPath>

#include <cmath>

namespace watch {

namespace {

// Every image is drawn on a 24 x 24 grid, then scaled to its rectangle.
constexpr qreal grid = 24;

QPen strokeOf(const QBrush &brush, qreal width)
{
    // The pen carries the brush, so strokes take a gradient as well as a plain colour.
    QPen pen(brush, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

void powerSymbol(QPainter &p, const QBrush &brush, qreal width)
{
    p.setPen(strokeOf(brush, width));
    p.setBrush(Qt::NoBrush);
    // An open ring with its gap at the top, and the bar through the gap.
    p.drawArc(QRectF(4, 4.5, 16, 16), (90 + 40) * 16, (360 - 80) * 16);
    p.drawLine(QPointF(12, 2.5), QPointF(12, 11));
}

void drawPowerOff(QPainter &p, const QBrush &brush)
{
    // A disc with the power symbol cut out of it.
    QPainterPath disc;
    disc.addEllipse(QRectF(2, 2, 20, 20));
    // The stroker turns the symbol's lines into a 2.4 wide outline, which is then subtracted from
    // the disc to make a hole.
    QPainterPathStroker stroker;
    stroker.setWidth(2.4);
    stroker.setCapStyle(Qt::RoundCap);
    QPainterPath symbol;
    // Unlike drawArc, the path's arc functions take plain degrees.
    symbol.arcMoveTo(QRectF(6.5, 6.8, 11, 11), 90 + 40);
    symbol.arcTo(QRectF(6.5, 6.8, 11, 11), 90 + 40, 360 - 80);
    symbol.moveTo(12, 5);
    symbol.lineTo(12, 11);
    p.fillPath(disc.subtracted(stroker.createStroke(symbol)), brush);
}

void drawReboot(QPainter &p, const QBrush &brush)
{
    p.setPen(strokeOf(brush, 2.2));
    p.setBrush(Qt::NoBrush);
    // The arc runs from 60 degrees round to 360, leaving a gap at the upper right where the arrow
    // head sits.
    p.drawArc(QRectF(4, 4, 16, 16), 60 * 16, 300 * 16);
    // Arrow head at the open end of the ring.
    QPainterPath head;
    head.moveTo(16.5, 1.8);
    head.lineTo(16.8, 7.4);
    head.lineTo(11.4, 6.2);
    // The brush is off, so the head is stroked as an open chevron rather than filled.
    p.drawPath(head);
}

void drawSleep(QPainter &p, const QBrush &brush)
{
    // A crescent moon.
    QPainterPath moon;
    moon.addEllipse(QRectF(3, 3, 18, 18));
    QPainterPath bite;
    // This circle, offset up and to the right, removes that side of the disc and leaves a
    // crescent.
    bite.addEllipse(QRectF(9, 0.5, 15, 15));
    p.fillPath(moon.subtracted(bite), brush);
}

void drawLock(QPainter &p, const QBrush &brush)
{
    p.setPen(strokeOf(brush, 2.2));
    p.setBrush(Qt::NoBrush);
    QPainterPath shackle;
    shackle.moveTo(7.5, 11);
    shackle.lineTo(7.5, 7.5);
    // From the leftmost point, a sweep of -180 degrees goes over the top to the right side.
    shackle.arcTo(QRectF(7.5, 3, 9, 9), 180, -180);
    shackle.lineTo(16.5, 11);
    p.drawPath(shackle);
    QPainterPath body;
    body.addRoundedRect(QRectF(4.5, 10.5, 15, 11), 2.5, 2.5);
    QPainterPath keyhole;
    keyhole.addEllipse(QPointF(12, 15.3), 1.6, 1.6);
    keyhole.addRect(QRectF(11.3, 15.5, 1.4, 3.2));
    // The keyhole is subtracted, so it shows what lies beneath.
    p.fillPath(body.subtracted(keyhole), brush);
}

void drawComputer(QPainter &p, const QBrush &brush)
{
    p.setPen(strokeOf(brush, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(3, 4, 18, 12), 1.5, 1.5);
    p.drawLine(QPointF(12, 16), QPointF(12, 20));
    p.drawLine(QPointF(8, 20.5), QPointF(16, 20.5));
}

void drawCheckmark(QPainter &p, const QBrush &brush)
{
    p.setPen(strokeOf(brush, 3));
    p.setBrush(Qt::NoBrush);
    QPainterPath tick;
    tick.moveTo(4, 12.5);
    tick.lineTo(9.5, 18);
    tick.lineTo(20, 6);
    p.drawPath(tick);
}

void drawXmark(QPainter &p, const QBrush &brush)
{
    p.setPen(strokeOf(brush, 3));
    p.drawLine(QPointF(6, 6), QPointF(18, 18));
    p.drawLine(QPointF(18, 6), QPointF(6, 18));
}

void drawWarning(QPainter &p, const QBrush &brush)
{
    QPainterPath triangle;
    triangle.moveTo(12, 2.5);
    triangle.lineTo(22.5, 21);
    triangle.lineTo(1.5, 21);
    triangle.closeSubpath();
    QPainterPath mark;
    mark.addRoundedRect(QRectF(10.9, 8.5, 2.2, 7.5), 1.1, 1.1);
    mark.addEllipse(QPointF(12, 18.2), 1.3, 1.3);
    QPainterPathStroker rounder;
    rounder.setWidth(2);
    rounder.setJoinStyle(Qt::RoundJoin);
    // The union with a 2 wide round-join stroke grows the triangle by 1 unit on each side and
    // rounds its corners.
    const QPainterPath rounded = triangle.united(rounder.createStroke(triangle));
    p.fillPath(rounded.subtracted(mark), brush);
}

} // namespace

bool WatchImages::paint(QPainter &painter, QAnyStringView nameView, const QRectF &rect, const QBrush &brush)
{
    const QString name = nameView.toString();
    using Draw = void (*)(QPainter &, const QBrush &);
    Draw draw = nullptr;
    // The lambda captures nothing, so it converts to the plain function pointer.
    if (name == u"PowerOn")
        draw = [](QPainter &p, const QBrush &b) { powerSymbol(p, b, 2.4); };
    else if (name == u"PowerOff")
        draw = drawPowerOff;
    else if (name == u"Reboot")
        draw = drawReboot;
    else if (name == u"Sleep")
        draw = drawSleep;
    else if (name == u"Lock")
        draw = drawLock;
    else if (name == u"Computer")
        draw = drawComputer;
    else if (name == u"checkmark")
        draw = drawCheckmark;
    else if (name == u"xmark")
        draw = drawXmark;
    else if (name == u"exclamationmark.triangle")
        draw = drawWarning;
    // For an unknown name, this returns before the painter's state is touched.
    if (!draw)
        return false;

    // save and restore leave the caller's transform, render hints, pen and brush as they were.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.topLeft());
    // For a 36 by 36 rectangle, one grid unit becomes 1.5 pixels.
    painter.scale(rect.width() / grid, rect.height() / grid);
    // A gradient brush is given in the rectangle's coordinates; map it onto the grid.
    QBrush mapped = brush;
    if (brush.gradient()) {
        QTransform back;
        back.scale(grid / rect.width(), grid / rect.height());
        back.translate(-rect.left(), -rect.top());
        // For a rect at (10, 20) of size 48, the gradient point (58, 68) maps to grid point (24,
        // 24), which the painter then draws back at (58, 68).
        mapped.setTransform(back);
    }
    draw(painter, mapped);
    painter.restore();
    return true;
}

} // namespace watch
