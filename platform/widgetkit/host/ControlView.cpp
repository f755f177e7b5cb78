/*
 * Draws a fixed-size control tile: a round button with a symbol glyph and an elided title beneath
 * it. A left press inside the circle marks the button pressed and darkens it; a release inside the
 * circle then emits runIntentRequested with the content's action. setContent and setDark only
 * store state and repaint.
 */
#include "platform/widgetkit/host/ControlView.h"

#include "platform/widgetkit/host/SystemSymbols.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

namespace platform::widgetkit {

namespace {
constexpr int titleHeight = 32;
constexpr int viewWidth = 96;
} // namespace

ControlView::ControlView(QWidget *parent)
    : QWidget(parent)
{
    // The size is fixed at the hint: 96 wide and 64 + 6 + 32 = 102 high.
    setFixedSize(sizeHint());
}

QSize ControlView::sizeHint() const
{
    return {viewWidth, buttonSize + 6 + titleHeight};
}

QRect ControlView::buttonRect() const
{
    // Centred horizontally: x = (96 - 64) / 2 = 16, at the top.
    return {(viewWidth - buttonSize) / 2, 0, buttonSize, buttonSize};
}

void ControlView::setContent(ControlButtonTemplate content)
{
    _content = std::move(content);
    setAccessibleName(_content.title);
    update();
}

void ControlView::setDark(bool dark)
{
    _dark = dark;
    update();
}

void ControlView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor button = _dark ? QColor(0x3A, 0x3D, 0x48) : QColor(0xE6, 0xE7, 0xEC);
    const QColor foreground = _dark ? QColor(Qt::white) : QColor(0x1A, 0x1C, 0x24);
    painter.setPen(Qt::NoPen);
    // Darkening while pressed is the only press feedback.
    painter.setBrush(_pressed ? button.darker(115) : button);
    painter.drawEllipse(buttonRect());
    painter.setFont(symbolFont(28));
    painter.setPen(foreground);
    painter.drawText(buttonRect(), Qt::AlignCenter, symbolGlyph(_content.systemImage));

    const QRectF title(0, buttonSize + 6, viewWidth, titleHeight);
    const QFont font = systemFont(12, QFont::Medium);
    painter.setFont(font);
    // Elided to 2 * 96 - 8 = 184 px of text, which word wrap spreads over the 96 px width; longer
    // titles end in an ellipsis.
    painter.drawText(title, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                     QFontMetricsF(font).elidedText(_content.title, Qt::ElideRight, 2 * viewWidth - 8));
}

void ControlView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && buttonRect().contains(event->position().toPoint())) {
        _pressed = true;
        update();
    }
}

void ControlView::mouseReleaseEvent(QMouseEvent *event)
{
    // A release without a press that began inside the button is ignored.
    if (event->button() != Qt::LeftButton || !_pressed)
        return;
    _pressed = false;
    update();
    // A release outside the circle cancels: the pressed look is cleared, but nothing is emitted.
    if (buttonRect().contains(event->position().toPoint()))
        Q_EMIT runIntentRequested(_content.action);
}

} // namespace platform::widgetkit
