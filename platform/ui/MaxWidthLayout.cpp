/*
 * Implements a QLayout with at most one item. addItem replaces the item, and contentWidth caps the
 * width it gets at the space offered, maxWidth and the item's own maximum. setGeometry centres the
 * item at that width over the full inner height. The size hints and heightForWidth measure the
 * item at the same capped width. Margins are added to the sizes reported and taken off the space
 * received.
 */
#include "platform/ui/MaxWidthLayout.h"

#include <QWidget>

#include <algorithm>

namespace platform::ui {

MaxWidthLayout::MaxWidthLayout(QWidget *parent, int maxWidth)
    : QLayout(parent)
    , _maxWidth(maxWidth)
{
    setContentsMargins(0, 0, 0, 0);
}

MaxWidthLayout::~MaxWidthLayout()
{
    // The layout owns its item. Deleting a widget item leaves the widget itself alive.
    delete _item;
}

void MaxWidthLayout::setWidget(QWidget *widget)
{
    // addWidget wraps the widget in a layout item and passes it to addItem.
    addWidget(widget);
}

QWidget *MaxWidthLayout::widget() const
{
    return _item ? _item->widget() : nullptr;
}

void MaxWidthLayout::addItem(QLayoutItem *item)
{
    // One widget at a time: the one before leaves the layout (the widget itself stays).
    delete _item;
    _item = item;
    // The hints depend on the item, so the cached layout must be recomputed.
    invalidate();
}

int MaxWidthLayout::count() const
{
    return _item ? 1 : 0;
}

QLayoutItem *MaxWidthLayout::itemAt(int index) const
{
    return index == 0 ? _item : nullptr;
}

QLayoutItem *MaxWidthLayout::takeAt(int index)
{
    if (index != 0 || !_item)
        return nullptr;
    QLayoutItem *item = _item;
    _item = nullptr;
    invalidate();
    return item;
}

int MaxWidthLayout::contentWidth(int width) const
{
    if (!_item)
        return 0;
    // Offered 900 with maxWidth 600 and no item maximum, the item gets 600; offered 400, it gets
    // 400. The floor of 0 covers space already made negative by the margins.
    return std::max(0, std::min({width, _maxWidth, _item->maximumSize().width()}));
}

QSize MaxWidthLayout::sizeHint() const
{
    const QMargins margins = contentsMargins();
    const QSize extra(margins.left() + margins.right(), margins.top() + margins.bottom());
    if (!_item || _item->isEmpty())
        return extra;
    // The hint is measured at the capped width, so a wrapping item reports the height it needs
    // there.
    const int width = contentWidth(_item->sizeHint().width());
    const int height = _item->hasHeightForWidth() ? _item->heightForWidth(width) : _item->sizeHint().height();
    return QSize(width, height) + extra;
}

QSize MaxWidthLayout::minimumSize() const
{
    const QMargins margins = contentsMargins();
    const QSize extra(margins.left() + margins.right(), margins.top() + margins.bottom());
    if (!_item || _item->isEmpty())
        return extra;
    const QSize least = _item->minimumSize();
    // Only the width is capped: a minimum width of 800 with maxWidth 600 reports 600, and the
    // height stays as it is.
    return QSize(std::min(least.width(), _maxWidth), least.height()) + extra;
}

QSize MaxWidthLayout::maximumSize() const
{
    // Any width: the widget is centred in what is left over.
    const int height = _item && !_item->isEmpty() ? _item->maximumSize().height() : QLAYOUTSIZE_MAX;
    const QMargins margins = contentsMargins();
    // Summed in 64 bits so adding margins to QLAYOUTSIZE_MAX cannot overflow an int, then capped
    // back to it.
    return QSize(QLAYOUTSIZE_MAX, std::min<qint64>(QLAYOUTSIZE_MAX, qint64(height) + margins.top() + margins.bottom()));
}

Qt::Orientations MaxWidthLayout::expandingDirections() const
{
    return _item ? _item->expandingDirections() : Qt::Orientations();
}

bool MaxWidthLayout::hasHeightForWidth() const
{
    return _item && !_item->isEmpty() && _item->hasHeightForWidth();
}

int MaxWidthLayout::heightForWidth(int width) const
{
    if (!hasHeightForWidth())
        return -1;
    const QMargins margins = contentsMargins();
    const int inner = width - margins.left() - margins.right();
    // The item is asked at the width setGeometry will give it, not at the full width offered.
    return _item->heightForWidth(contentWidth(inner)) + margins.top() + margins.bottom();
}

void MaxWidthLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    if (!_item)
        return;
    const QRect inner = rect.marginsRemoved(contentsMargins());
    const int width = contentWidth(inner.width());
    // Leftover space is split on both sides: 1000 px inner at x 0 with a width of 600 places the
    // item at x 200. An odd leftover leaves the extra pixel on the right.
    _item->setGeometry(QRect(inner.x() + (inner.width() - width) / 2, inner.y(), width, inner.height()));
}

} // namespace platform::ui
