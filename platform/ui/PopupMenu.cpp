#include "platform/ui/PopupMenu.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace platform::ui {

PopupMenu::PopupMenu(QWidget *parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

void PopupMenu::setStyle(const PopupMenuStyle &style)
{
    _style = style;
    updateGeometry();
    update();
}

void PopupMenu::setItems(std::vector<PopupMenuItem> items)
{
    _items = std::move(items);
    _current = -1;
    updateGeometry();
    update();
}

qreal PopupMenu::margin() const
{
    // Room for the shadow around the card.
    return std::ceil(_style.shadowBlur);
}

qreal PopupMenu::itemTop(int index) const
{
    qreal y = margin() + _style.verticalPadding;
    for (int i = 0; i < index && i < int(_items.size()); ++i)
        y += _items[size_t(i)].divider ? _items[size_t(i)].dividerHeight : _style.itemHeight;
    return y;
}

QRectF PopupMenu::itemRect(int index) const
{
    const PopupMenuItem &item = _items[size_t(index)];
    const qreal height = item.divider ? item.dividerHeight : _style.itemHeight;
    return QRectF(margin(), itemTop(index), width() - 2 * margin(), height);
}

QSize PopupMenu::sizeHint() const
{
    qreal width = 0;
    for (const PopupMenuItem &item : _items) {
        if (item.divider)
            continue;
        QFont itemFont = font();
        if (item.pixelSize)
            itemFont.setPixelSize(*item.pixelSize);
        qreal w = QFontMetricsF(itemFont).horizontalAdvance(item.label);
        if (item.icon)
            w += _style.iconSize + _style.iconGap;
        width = std::max(width, w + 2 * _style.horizontalPadding);
    }
    width = std::clamp(width, _style.minimumWidth, _style.maximumWidth);
    const qreal height = itemTop(int(_items.size())) + _style.verticalPadding - margin();
    return QSize(int(std::ceil(width + 2 * margin())), int(std::ceil(height + 2 * margin())));
}

void PopupMenu::popup(QWidget *anchor, QPoint offset)
{
    _chosen = false;
    resize(sizeHint());
    int initialIndex = -1;
    for (int i = 0; i < int(_items.size()); ++i)
        if (_initial && !_items[size_t(i)].divider && _items[size_t(i)].value == *_initial)
            initialIndex = i;
    _current = initialIndex;
    // The initial item lies over the anchor's top edge, as a selector's menu opens.
    const qreal lift = initialIndex >= 0 ? itemTop(initialIndex) : margin();
    QPoint at = anchor->mapToGlobal(QPoint(0, 0) + offset) - QPoint(int(margin()), int(std::round(lift)));
    // Kept on the anchor's window, as far as it fits.
    const QRect bounds = anchor->window()->geometry();
    at.setX(std::clamp(at.x(), bounds.left(), std::max(bounds.left(), bounds.right() - width() + 1)));
    at.setY(std::clamp(at.y(), bounds.top(), std::max(bounds.top(), bounds.bottom() - height() + 1)));
    move(at);
    show();
    setFocus(Qt::PopupFocusReason);
}

void PopupMenu::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(margin(), margin(), -margin(), -margin());
    // A soft shadow: a few widening, fainter outlines.
    for (int i = int(_style.shadowBlur); i >= 1; i -= 2) {
        QColor shadow = _style.shadowColor;
        shadow.setAlphaF(float(shadow.alphaF() / (i + 1)));
        QPainterPath outline;
        outline.addRoundedRect(card.adjusted(-i / 2.0, -i / 4.0, i / 2.0, i / 2.0 + 1), _style.cornerRadius + i / 2.0,
                               _style.cornerRadius + i / 2.0);
        painter.fillPath(outline, shadow);
    }
    QPainterPath face;
    face.addRoundedRect(card, _style.cornerRadius, _style.cornerRadius);
    painter.fillPath(face, _style.background);
    painter.setClipPath(face);

    for (int i = 0; i < int(_items.size()); ++i) {
        const PopupMenuItem &item = _items[size_t(i)];
        const QRectF box = itemRect(i);
        if (item.divider) {
            painter.fillRect(QRectF(box.left(), box.center().y() - 0.5, box.width(), 1), item.dividerColor);
            continue;
        }
        const bool initial = _initial && item.value == *_initial;
        if (initial)
            painter.fillRect(box, _style.initialMark);
        else if (i == _current && item.enabled)
            painter.fillRect(box, _style.highlight);
        QColor text = item.textColor;
        if (!item.enabled)
            text.setAlphaF(text.alphaF() * 0.38f);
        qreal x = box.left() + _style.horizontalPadding;
        if (item.icon) {
            item.icon(painter, QRectF(x, box.center().y() - _style.iconSize / 2, _style.iconSize, _style.iconSize),
                      text);
            x += _style.iconSize + _style.iconGap;
        }
        QFont itemFont = font();
        if (item.pixelSize)
            itemFont.setPixelSize(*item.pixelSize);
        painter.setFont(itemFont);
        painter.setPen(text);
        const QRectF textBox(x, box.top(), box.right() - _style.horizontalPadding - x, box.height());
        painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
                         QFontMetricsF(itemFont).elidedText(item.label, Qt::ElideRight, textBox.width()));
    }
}

int PopupMenu::itemAt(const QPointF &point) const
{
    for (int i = 0; i < int(_items.size()); ++i)
        if (!_items[size_t(i)].divider && itemRect(i).contains(point))
            return i;
    return -1;
}

void PopupMenu::mouseMoveEvent(QMouseEvent *event)
{
    const int index = itemAt(event->position());
    if (index != _current) {
        _current = index;
        update();
    }
}

void PopupMenu::mousePressEvent(QMouseEvent *event)
{
    if (!rect().contains(event->position().toPoint())) {
        close(); // a press outside a popup closes it
        return;
    }
    event->accept();
}

void PopupMenu::mouseReleaseEvent(QMouseEvent *event)
{
    const int index = itemAt(event->position());
    if (index >= 0)
        choose(index);
}

void PopupMenu::leaveEvent(QEvent *)
{
    _current = -1;
    update();
}

void PopupMenu::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Down:
        step(1);
        break;
    case Qt::Key_Up:
        step(-1);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (_current >= 0)
            choose(_current);
        break;
    case Qt::Key_Escape:
        close();
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

void PopupMenu::step(int direction)
{
    const int count = int(_items.size());
    int index = _current;
    for (int tries = 0; tries < count; ++tries) {
        index = index < 0 ? (direction > 0 ? 0 : count - 1) : (index + direction + count) % count;
        if (!_items[size_t(index)].divider && _items[size_t(index)].enabled) {
            _current = index;
            update();
            return;
        }
    }
}

void PopupMenu::choose(int index)
{
    const PopupMenuItem &item = _items[size_t(index)];
    if (item.divider || !item.enabled)
        return;
    _chosen = true;
    const QString value = item.value;
    close();
    Q_EMIT triggered(value);
}

void PopupMenu::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (!_chosen)
        Q_EMIT cancelled();
    _chosen = true; // one report per opening
}

} // namespace platform::ui
