/*
 * Draws one Material icon of a set size, centred in a fixed square box, in a colour set by the
 * caller.
 */
#include "widgets/icon-button.widget.h"

#include "widgets/material-icons.h"

#include <QPainter>

namespace app {

IconButton::IconButton(char32_t icon, int boxSize, int iconSize, QWidget *parent)
    : QAbstractButton(parent)
    , _icon(icon)
    , _boxSize(boxSize)
    , _iconSize(iconSize)
{
    setFixedSize(boxSize, boxSize);
    // The button never takes keyboard focus, so tapping it leaves focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

void IconButton::setColor(const QColor &color)
{
    _color = color;
    update();
}

void IconButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The icon keeps its own size however large the box is.
    QRectF box(0, 0, _iconSize, _iconSize);
    box.moveCenter(QRectF(rect()).center());
    paintMaterialIcon(painter, box, _icon, _color);
}

} // namespace app
