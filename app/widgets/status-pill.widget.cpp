/*
 * Draws a rounded chip filled with its colour at the style's opacity, with an icon at the left of
 * the padded box and the label after it. The size hints add padding, icon, gap and the label's
 * advance, or a lone ellipsis in place of the label for the minimum, so a layout can squeeze it.
 * labelBox is the room left after the icon, and shownLabel elides the label to that width at paint
 * time.
 */
#include "widgets/status-pill.widget.h"

#include "widgets/app-fonts.h"
#include "widgets/material-icons.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace app {

StatusPill::StatusPill(char32_t icon, const QString &label, const QColor &color, QWidget *parent,
                       const StatusPillStyle &style)
    : QWidget(parent)
    , _style(style)
    , _icon(icon)
    , _label(label)
    , _color(color)
{
    // Mouse events go through to the widget below, so the pill never takes a tap meant for the
    // card that holds it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Maximum: it may shrink toward minimumSizeHint but never grows past its natural width.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setFont(textFont(style.fontSize));
}

void StatusPill::setPill(char32_t icon, const QString &label, const QColor &color)
{
    // Unchanged input costs nothing. Only a new label changes the size hints, so only then is the
    // layout told, while any change repaints.
    if (_icon == icon && _label == label && _color == color)
        return;
    _icon = icon;
    _color = color;
    if (_label != label) {
        _label = label;
        updateGeometry();
    }
    update();
}

QColor StatusPill::fillColor() const
{
    QColor fill = _color;
    fill.setAlphaF(_style.fillOpacity);
    return fill;
}

QSize StatusPill::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // Example with the default style, a label 40 wide and a font 15 high: width 2·10 + 13 + 5 + 40
    // = 78, height 2·4 + max(13, 15) = 23.
    const qreal width = 2 * _style.horizontalPadding + _style.iconSize + _style.gap + metrics.horizontalAdvance(_label);
    const qreal height = 2 * _style.verticalPadding + std::max(_style.iconSize, metrics.height());
    return {int(std::ceil(width)), int(std::ceil(height))};
}

QSize StatusPill::minimumSizeHint() const
{
    const QFontMetricsF metrics(font());
    // The same sum with a single ellipsis character as the label, the narrowest the pill can be
    // while still showing that text was cut.
    const qreal width =
        2 * _style.horizontalPadding + _style.iconSize + _style.gap + metrics.horizontalAdvance(QString(QChar(0x2026)));
    return {int(std::ceil(width)), sizeHint().height()};
}

QRectF StatusPill::labelBox() const
{
    const QRectF inner = QRectF(rect()).adjusted(_style.horizontalPadding, _style.verticalPadding,
                                                 -_style.horizontalPadding, -_style.verticalPadding);
    const qreal left = inner.left() + _style.iconSize + _style.gap;
    // Held at zero width when the pill is narrower than padding, icon and gap together.
    return QRectF(left, inner.top(), std::max<qreal>(0, inner.right() - left), inner.height());
}

QString StatusPill::shownLabel() const
{
    return QFontMetricsF(font()).elidedText(_label, Qt::ElideRight, labelBox().width());
}

void StatusPill::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const QRectF box = rect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(fillColor());
    // Capped at half the height so the ends become full half circles: at height 23 the default
    // radius of 20 becomes 11.5.
    const qreal radius = std::min(_style.radius, box.height() / 2);
    painter.drawRoundedRect(box, radius, radius);

    const QRectF inner = box.adjusted(_style.horizontalPadding, _style.verticalPadding, -_style.horizontalPadding,
                                      -_style.verticalPadding);
    // The icon is square and centred vertically in the padded box, whatever the label's line
    // height.
    const QRectF iconBox(inner.left(), inner.center().y() - _style.iconSize / 2, _style.iconSize, _style.iconSize);
    paintMaterialIcon(painter, iconBox, _icon, _color);
    painter.setPen(_color);
    painter.setFont(font());
    painter.drawText(labelBox(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownLabel());
}

} // namespace app
