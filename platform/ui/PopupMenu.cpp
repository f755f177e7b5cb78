/*
 * Implements the pop-up menu. The first popup() asks whether the window system composites, and
 * that answer fixes both the translucent window format and the shadow margin around the card.
 * Items are stacked from the top padding, each divider taking its own height. popup() sizes the
 * menu to its hint, capped at the anchor window's height, then places and scrolls it so the
 * initial item lands on the anchor. Pointer, wheel and keys all move `_current` and scroll through
 * scrollTo(), which clamps the offset and feeds the indicator. choose() sets `_chosen` before
 * closing, so hideEvent() reports `cancelled` only when nothing was chosen.
 */
#include "platform/ui/PopupMenu.h"

#include "platform/ui/HorizontalDragRecognizer.h"
#include "platform/ui/ScrollIndicator.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <QWheelEvent>

#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace platform::ui {

// Wayland platforms answer yes at once. On xcb, each screen's compositing selection is looked up,
// and the first one that has an owner answers yes. Any other case answers no.
bool windowSystemShowsTranslucency()
{
    const QString platform = QGuiApplication::platformName();
    if (platform.startsWith(QLatin1String("wayland")))
        return true; // a Wayland display server is its own compositor
    if (platform == QLatin1String("xcb")) {
        const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
        if (!connection)
            return false;
        // A compositing manager owns the selection _NET_WM_CM_S<n> of the screen it composites.
        const int screens = xcb_setup_roots_length(xcb_get_setup(connection));
        for (int n = 0; n < screens; ++n) {
            const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(n);
            // Passing 1 (only if it exists) creates no atom, so an unknown name comes back as
            // XCB_ATOM_NONE; each reply is freed as soon as its field is read.
            xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
                connection, xcb_intern_atom(connection, 1, uint16_t(name.size()), name.constData()), nullptr);
            if (!atom)
                continue;
            const xcb_atom_t selection = atom->atom;
            free(atom);
            if (selection == XCB_ATOM_NONE)
                continue; // never interned: nobody has claimed it
            xcb_get_selection_owner_reply_t *owner =
                xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
            const bool owned = owner && owner->owner != XCB_WINDOW_NONE;
            free(owner);
            if (owned)
                return true;
        }
    }
    // X11 without a compositor, and the frame-buffer, VNC and offscreen platforms.
    return false;
}

// With delete-on-close off, close() only hides the menu, so the same object can be reopened by
// popup(); mouse tracking lets the hover highlight follow a pointer with no button held.
PopupMenu::PopupMenu(QWidget *parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
    , _indicator(new ScrollIndicator(static_cast<QWidget *>(this)))
{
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
    // Room for the shadow around the card, when there is one.
    return _shadow ? std::ceil(_style.shadowBlur) : 0;
}

// Sums the heights of the items before `index`, stopping at the item count. With padding 8 and
// items [item 48, divider 16, item 48], contentTop(2) = 8+48+16 = 72, and contentHeight() =
// contentTop(3)+8 = 128.
qreal PopupMenu::contentTop(int index) const
{
    qreal y = _style.verticalPadding;
    for (int i = 0; i < index && i < int(_items.size()); ++i)
        y += _items[size_t(i)].divider ? _items[size_t(i)].dividerHeight : _style.itemHeight;
    return y;
}

qreal PopupMenu::contentHeight() const
{
    return contentTop(int(_items.size())) + _style.verticalPadding;
}

QRectF PopupMenu::cardRect() const
{
    return QRectF(rect()).adjusted(margin(), margin(), -margin(), -margin());
}

qreal PopupMenu::maximumScroll() const
{
    return std::max<qreal>(0, contentHeight() - cardRect().height());
}

// Expects a valid index. With margin 8, scroll 20 and the items above, item 2 starts at y =
// 8+72-20 = 60.
QRectF PopupMenu::itemRect(int index) const
{
    const PopupMenuItem &item = _items[size_t(index)];
    const qreal height = item.divider ? item.dividerHeight : _style.itemHeight;
    return QRectF(margin(), margin() + contentTop(index) - _scroll, width() - 2 * margin(), height);
}

// Width comes from the widest non-divider label in its own font, plus room for an icon and both
// paddings, clamped to the style's range. With the default style, a 100 px label with an icon
// needs 100+20+12+32 = 164. The height is the whole content, so popup() caps it.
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
    return QSize(int(std::ceil(width + 2 * margin())), int(std::ceil(contentHeight() + 2 * margin())));
}

// `_chosen` is reset so this opening gets its own report. The shadow is chosen only before the
// native window exists, so later openings keep the first answer.
void PopupMenu::popup(QWidget *anchor, QPoint offset)
{
    _chosen = false;
    if (!testAttribute(Qt::WA_WState_Created)) {
        // Decided before the window exists: its format follows the attribute.
        _shadow = windowSystemShowsTranslucency();
        setAttribute(Qt::WA_TranslucentBackground, _shadow);
    }
    const QRect bounds = anchor->window()->geometry();
    QSize size = sizeHint();
    size.setHeight(std::min(size.height(), bounds.height()));
    resize(size);
    _scroll = 0;
    int initialIndex = -1;
    // The loop does not stop early, so when several items share the initial value the last one
    // wins.
    for (int i = 0; i < int(_items.size()); ++i)
        if (_initial && !_items[size_t(i)].divider && _items[size_t(i)].value == *_initial)
            initialIndex = i;
    _current = initialIndex;
    // The initial item lies over the anchor's top edge, as a selector's menu
    // opens; where the window does not let the menu reach that far, the items
    // scroll so the initial one still does, or at least shows.
    const QPoint anchorAt = anchor->mapToGlobal(QPoint(0, 0) + offset);
    // Lifting by the margin plus the item's top puts that item's top edge on the anchor point.
    // Example: margin 0, item top 200, anchor at y 100 gives wantedY = -100, which the clamp
    // raises to 0.
    const qreal lift = margin() + (initialIndex >= 0 ? contentTop(initialIndex) : 0);
    const int wantedY = anchorAt.y() - int(std::round(lift));
    QPoint at(anchorAt.x() - int(margin()), wantedY);
    // Kept on the anchor's window, as far as it fits.
    at.setX(std::clamp(at.x(), bounds.left(), std::max(bounds.left(), bounds.right() - width() + 1)));
    at.setY(std::clamp(at.y(), bounds.top(), std::max(bounds.top(), bounds.bottom() - height() + 1)));
    move(at);
    // Pushed down by the clamp (0 - (-100) = 100), the items scroll up by the same 100, so the
    // initial item still sits at y 100. Pushed up gives a negative offset, which scrollTo() clamps
    // to 0.
    scrollTo(at.y() - wantedY, false);
    if (initialIndex >= 0)
        ensureVisible(initialIndex);
    show();
    setFocus(Qt::PopupFocusReason);
}

// maximumScroll() depends on the card height, so the offset is clamped again whenever the size
// changes.
void PopupMenu::resizeEvent(QResizeEvent *)
{
    _indicator->setTrack(cardRect().toAlignedRect());
    scrollTo(_scroll, false);
}

// The indicator is told it was a user scroll only when the user caused it and the offset actually
// changed.
void PopupMenu::scrollTo(qreal offset, bool byUser)
{
    const qreal clamped = std::clamp(offset, 0.0, maximumScroll());
    const bool moved = clamped != _scroll;
    _scroll = clamped;
    _indicator->setPosition(_scroll, contentHeight(), cardRect().height(), byUser && moved);
    if (moved)
        update();
}

// Scrolls by the smallest amount that shows the item. A first item whose top (8) is within the
// padding is treated as starting at 0, so scrolling to it reveals the padding as well.
void PopupMenu::ensureVisible(int index)
{
    // The first and the last item bring the menu's padding along.
    qreal top = contentTop(index);
    qreal bottom = contentTop(index + 1);
    if (top <= _style.verticalPadding)
        top = 0;
    if (bottom >= contentHeight() - _style.verticalPadding)
        bottom = contentHeight();
    const qreal visible = cardRect().height();
    if (top < _scroll)
        scrollTo(top, true);
    else if (bottom > _scroll + visible)
        scrollTo(bottom - visible, true);
}

void PopupMenu::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = cardRect();
    QPainterPath face;
    if (_shadow) {
        // A soft shadow: a few widening, fainter outlines.
        for (int i = int(_style.shadowBlur); i >= 1; i -= 2) {
            QColor shadow = _style.shadowColor;
            shadow.setAlphaF(float(shadow.alphaF() / (i + 1)));
            QPainterPath outline;
            outline.addRoundedRect(card.adjusted(-i / 2.0, -i / 4.0, i / 2.0, i / 2.0 + 1),
                                   _style.cornerRadius + i / 2.0, _style.cornerRadius + i / 2.0);
            painter.fillPath(outline, shadow);
        }
        face.addRoundedRect(card, _style.cornerRadius, _style.cornerRadius);
        painter.fillPath(face, _style.background);
    } else {
        // Opaque to the last pixel, with a plain edge: no corner is left see-through.
        face.addRect(card);
        painter.fillRect(card, _style.background);
    }
    painter.save();
    // Clipping to the face keeps item highlights inside the rounded corners.
    painter.setClipPath(face);

    for (int i = 0; i < int(_items.size()); ++i) {
        const PopupMenuItem &item = _items[size_t(i)];
        const QRectF box = itemRect(i);
        // Items scrolled wholly outside the card are skipped.
        if (box.bottom() < card.top() || box.top() > card.bottom())
            continue;
        if (item.divider) {
            painter.fillRect(QRectF(box.left(), box.center().y() - 0.5, box.width(), 1), item.dividerColor);
            continue;
        }
        // The initial mark takes precedence over the hover highlight, and disabled items are never
        // highlighted.
        const bool initial = _initial && item.value == *_initial;
        if (initial)
            painter.fillRect(box, _style.initialMark);
        else if (i == _current && item.enabled)
            painter.fillRect(box, _style.highlight);
        QColor text = item.textColor;
        // Disabled text keeps 38% of its alpha.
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
    painter.restore();
    // Drawn after restore(), so the outline is not clipped. With antialiasing off and the rect
    // shrunk by one pixel, the 1 px line falls on the card's own edge pixels.
    if (!_shadow) {
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(_style.outline, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(card.toAlignedRect().adjusted(0, 0, -1, -1));
    }
}

// Points outside the card, including the shadow margin and items scrolled past its edges, hit
// nothing; dividers never hit.
int PopupMenu::itemAt(const QPointF &point) const
{
    if (!cardRect().contains(point))
        return -1;
    for (int i = 0; i < int(_items.size()); ++i)
        if (!_items[size_t(i)].divider && itemRect(i).contains(point))
            return i;
    return -1;
}

// Dragging starts only after the start-drag distance, and only when there is something to scroll.
// The offset is measured from the press, so a press at y 100 with scroll 0 and the pointer at y 60
// gives scrollTo(40).
void PopupMenu::mouseMoveEvent(QMouseEvent *event)
{
    if (_pressAt && (event->buttons() & Qt::LeftButton)) {
        const qreal dy = event->position().y() - _pressAt->y();
        if (!_dragging && std::abs(dy) >= QApplication::startDragDistance() && maximumScroll() > 0)
            _dragging = true;
        if (_dragging) {
            // The items follow the pointer; what is under it is not chosen on release.
            scrollTo(_pressScroll - dy, true);
            if (_current != -1) {
                _current = -1;
                update();
            }
            return;
        }
    }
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
    // The offset at the press is the base for a later drag.
    _pressAt = event->position();
    _pressScroll = _scroll;
    _dragging = false;
    event->accept();
}

void PopupMenu::mouseReleaseEvent(QMouseEvent *event)
{
    // std::exchange reads and clears the drag flag in one step, so a release that ends a drag
    // chooses nothing.
    const bool dragged = std::exchange(_dragging, false);
    _pressAt.reset();
    if (dragged)
        return;
    const int index = itemAt(event->position());
    if (index >= 0)
        choose(index);
}

void PopupMenu::wheelEvent(QWheelEvent *event)
{
    // Ignored when nothing can scroll, so the event can propagate.
    const QPointF delta = wheelPixels(*event);
    if (maximumScroll() <= 0 || delta.y() == 0) {
        event->ignore();
        return;
    }
    // Positive wheel deltas scroll towards the top.
    scrollTo(_scroll - delta.y(), true);
    // The items moved under a pointer that stayed still, so the hovered index is looked up again.
    const int index = itemAt(event->position());
    if (index != _current) {
        _current = index;
        update();
    }
    event->accept();
}

void PopupMenu::leaveEvent(QEvent *)
{
    _current = -1;
    update();
}

void PopupMenu::keyPressEvent(QKeyEvent *event)
{
    // One page is the number of whole items that fit in the card, less one, but at least 1. A 400
    // px card with 48 px items gives 8 - 1 = 7.
    const int page = std::max(1, int(cardRect().height() / _style.itemHeight) - 1);
    switch (event->key()) {
    case Qt::Key_Down:
        step(1);
        break;
    case Qt::Key_Up:
        step(-1);
        break;
    case Qt::Key_PageDown:
        step(1, page);
        break;
    case Qt::Key_PageUp:
        step(-1, page);
        break;
    case Qt::Key_Home:
        jumpTo(0, 1);
        break;
    case Qt::Key_End:
        jumpTo(int(_items.size()) - 1, -1);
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

static bool choosable(const PopupMenuItem &item)
{
    return !item.divider && item.enabled;
}

// With no current item, or a single step, it moves one item and wraps around the ends. From -1 it
// starts at the first item going down or the last going up. Example: size 5, current 4, going down
// gives (4+1+5)%5 = 0. The tries cap stops after one full round, so a list with nothing choosable,
// or an empty list, changes nothing.
void PopupMenu::step(int direction, int count)
{
    const int size = int(_items.size());
    if (_current < 0 || count == 1) {
        // One item on, round the ends.
        int index = _current;
        for (int tries = 0; tries < size; ++tries) {
            index = index < 0 ? (direction > 0 ? 0 : size - 1) : (index + direction + size) % size;
            if (choosable(_items[size_t(index)])) {
                _current = index;
                ensureVisible(index);
                update();
                return;
            }
        }
        return;
    }
    // A page on, stopping at the ends.
    jumpTo(std::clamp(_current + direction * count, 0, size - 1), direction);
}

// Searches in `direction` first, then the other way from the same index, so a divider at an end
// falls back to its neighbour. If nothing is choosable, `_current` is left as it was.
void PopupMenu::jumpTo(int index, int direction)
{
    // The nearest choosable item from `index` on in `direction`, else back the other way.
    const int size = int(_items.size());
    for (int dir : {direction, -direction})
        for (int i = index; i >= 0 && i < size; i += dir)
            if (choosable(_items[size_t(i)])) {
                _current = i;
                ensureVisible(i);
                update();
                return;
            }
}

// Hovering can make a disabled item current, so this check also covers Return.
void PopupMenu::choose(int index)
{
    const PopupMenuItem &item = _items[size_t(index)];
    if (item.divider || !item.enabled)
        return;
    // Set before close(), so the hideEvent() that close() raises does not report `cancelled`. The
    // value is copied first so the signal does not read from `_items`.
    _chosen = true;
    const QString value = item.value;
    close();
    Q_EMIT triggered(value);
}

// Any hide without a choice reports `cancelled`, whether from Escape or a press outside. Setting
// the flag afterwards silences a second hide before the next popup().
void PopupMenu::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (!_chosen)
        Q_EMIT cancelled();
    _chosen = true; // one report per opening
}

} // namespace platform::ui
