/*
 * Virtualises a list of swipe rows in a scroll area. setCount rebuilds the key-to-index map.
 * relayout sizes the scroll range, finds the entries in view, hands them row widgets from a pool
 * that only grows, and places the rows. Row heights come from one measured natural height, scaled
 * per key by the factor the swipe group reports for collapsing rows. rowChanged keeps those
 * factors and lays out again when one moves, and resizing and scrolling each run relayout too.
 */
#include "widgets/swipe-row-list.widget.h"

#include "platform/ui/ScrollIndicator.h"
#include "platform/ui/SwipeController.h"
#include "platform/ui/SwipeGroup.h"
#include "platform/ui/SwipeRow.h"

#include <QEvent>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace app {

using platform::ui::SwipeController;
using platform::ui::SwipeGroup;
using platform::ui::SwipeRow;

SwipeRowList::SwipeRowList(SwipeGroup *group, Delegate delegate, QWidget *parent)
    : QAbstractScrollArea(parent)
    , _group(group)
    , _delegate(std::move(delegate))
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _indicator = new platform::ui::ScrollIndicator(this);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    group->closeOnScroll(this);
    connect(group, &SwipeGroup::rowChanged, this, [this](const QString &key) { rowChanged(key); });
}

SwipeRowList::~SwipeRowList() = default;

void SwipeRowList::setCount(int count)
{
    // A negative count is treated as zero. QHash::insert overwrites, so with a duplicate key only
    // the last index with that key is stored.
    _count = std::max(0, count);
    _indexOfKey.clear();
    _indexOfKey.reserve(_count);
    for (int i = 0; i < _count; ++i)
        _indexOfKey.insert(_delegate.key(i), i);
    // Every row in view shows new data: bind them all again.
    for (auto &[index, row] : _shown)
        row->setKey(QString());
    _shown.clear();
    relayout();
}

SwipeRow *SwipeRowList::rowAt(int index) const
{
    const auto found = _shown.find(index);
    return found == _shown.end() ? nullptr : found->second;
}

SwipeRow *SwipeRowList::rowFor(const QString &key) const
{
    const auto index = _indexOfKey.constFind(key);
    // A known key whose entry is out of view still gives null, through rowAt.
    return index == _indexOfKey.cend() ? nullptr : rowAt(*index);
}

QRectF SwipeRowList::rowRect(int index) const
{
    // Viewport coordinates: the entry's top in the content less the scroll offset.
    return QRectF(0, topOf(index) - verticalScrollBar()->value(), viewport()->width(), heightOf(index));
}

QSize SwipeRowList::sizeHint() const
{
    return QSize(300, 300);
}

void SwipeRowList::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

void SwipeRowList::scrollContentsBy(int, int)
{
    relayout();
}

bool SwipeRowList::viewportEvent(QEvent *event)
{
    // The rows are the content; the viewport itself paints nothing.
    if (event->type() == QEvent::Paint)
        return true;
    return QAbstractScrollArea::viewportEvent(event);
}

void SwipeRowList::rowChanged(const QString &key)
{
    // A key the group no longer finds counts as full height. Factors below 1 are stored and the
    // rest removed, so _factors holds only shrunken rows.
    const SwipeController *row = _group ? _group->find(key) : nullptr;
    const qreal factor = row ? row->heightFactor() : 1;
    const qreal before = _factors.value(key, 1);
    if (factor < 1)
        _factors.insert(key, factor);
    else
        _factors.remove(key);
    // Lays out only when the factor really moved and the key belongs to a current entry.
    if (factor != before && _indexOfKey.contains(key))
        relayout();
}

qreal SwipeRowList::heightOf(int index) const
{
    // With no shrunken rows, and for indexes out of range, every row has the natural height.
    if (_factors.isEmpty() || index < 0 || index >= _count)
        return _rowHeight;
    // Rounded to whole pixels, the same way topOf and relayout subtract lost height, so rows meet
    // without gaps. Example: 56 at factor 0.5 gives 28.
    return std::round(_rowHeight * _factors.value(_delegate.key(index), 1));
}

qreal SwipeRowList::topOf(int index) const
{
    // Starts as if no row had shrunk, then takes off the lost pixels of each shrunken entry above.
    // Example: rows 56 high, entry 2 at 0.5, entry 5 starts at 280 − 28 = 252. The cost grows with
    // the number of factors, not of entries.
    qreal top = index * _rowHeight;
    for (auto it = _factors.cbegin(); it != _factors.cend(); ++it) {
        const auto found = _indexOfKey.constFind(it.key());
        if (found != _indexOfKey.cend() && *found < index)
            top -= _rowHeight - std::round(_rowHeight * it.value());
    }
    return top;
}

void SwipeRowList::measure()
{
    // Measured once, the first time the list has entries. The row made here is bound to entry 0
    // and hidden, and it stays in the pool for relayout to reuse.
    if (_rowHeight > 0 || _count == 0)
        return;
    SwipeRow *row = makeRow();
    _delegate.bindContent(row->content(), 0);
    const QWidget *content = row->content();
    _rowHeight = std::max(content->sizeHint().height(), content->minimumSizeHint().height());
    row->hide();
}

SwipeRow *SwipeRowList::makeRow()
{
    // Rows are children of the viewport, so they are clipped by it and destroyed with it.
    auto *row = new SwipeRow(_group, viewport());
    row->setContent(_delegate.createContent(row));
    _pool.push_back(row);
    return row;
}

void SwipeRowList::bind(SwipeRow *row, int index)
{
    row->setConfig(_delegate.config(index));
    _delegate.bindContent(row->content(), index);
    row->setKey(_delegate.key(index));
}

void SwipeRowList::relayout()
{
    // Binding a row may make its group report changes; those land in the pass under way.
    if (_relayouting || !_group)
        return;
    _relayouting = true;
    measure();

    const int viewHeight = viewport()->height();
    const int width = viewport()->width();
    // The content height is count times the natural height, less each current shrunken entry's
    // lost pixels, rounded as in topOf.
    qreal total = _count * _rowHeight;
    for (auto it = _factors.cbegin(); it != _factors.cend(); ++it)
        if (_indexOfKey.contains(it.key()))
            total -= _rowHeight - std::round(_rowHeight * it.value());
    QScrollBar *bar = verticalScrollBar();
    // Example: ten rows of 56 make 560 in a 400-high view, giving a range of 0 to 160. A list
    // shorter than the view does not scroll.
    bar->setRange(0, std::max(0, int(std::ceil(total)) - viewHeight));
    bar->setPageStep(viewHeight);
    bar->setSingleStep(std::max(1, int(_rowHeight / 2)));
    const int scroll = bar->value();

    // The entries in view, from the first one reaching below the top edge.
    std::vector<int> visible;
    if (_rowHeight > 0 && _count > 0) {
        // topOf never exceeds index times height. So every entry before this guess ends at or
        // above the scroll position, and the first visible entry is at or after it.
        int index = std::clamp(int(scroll / _rowHeight), 0, _count - 1);
        qreal top = topOf(index);
        // Walks past entries that end at or above the top edge, stopping at the last entry.
        while (index < _count - 1 && top + heightOf(index) <= scroll) {
            top += heightOf(index);
            ++index;
        }
        // Collects entries until one starts at or below the bottom edge. visible comes out
        // ascending, as binary_search below needs.
        for (; index < _count && top < scroll + viewHeight; ++index) {
            visible.push_back(index);
            top += heightOf(index);
        }
    }

    // Rows keep the entries they show; the others are free to take new ones.
    std::map<int, SwipeRow *> shown;
    std::vector<SwipeRow *> free;
    for (auto &[index, row] : _shown) {
        // A row that already shows an entry still in view keeps it without being bound again, so
        // its swipe state stays as it is.
        if (std::binary_search(visible.begin(), visible.end(), index))
            shown.emplace(index, row);
    }
    for (SwipeRow *row : _pool) {
        const bool kept =
            std::any_of(shown.begin(), shown.end(), [row](const auto &entry) { return entry.second == row; });
        if (!kept)
            free.push_back(row);
    }
    for (int index : visible) {
        if (shown.count(index))
            continue;
        SwipeRow *row = nullptr;
        // Free rows are reused first. The pool grows only when more entries are in view at once
        // than rows exist.
        if (!free.empty()) {
            row = free.back();
            free.pop_back();
        } else {
            row = makeRow();
        }
        bind(row, index);
        shown.emplace(index, row);
    }
    // Rows that got no entry are hidden and lose their key, so they no longer stand for any entry.
    for (SwipeRow *row : free) {
        row->hide();
        row->setKey(QString());
    }
    _shown = std::move(shown);

    for (auto &[index, row] : _shown) {
        const qreal top = topOf(index) - scroll;
        // Every shown row is placed again on each pass, since a scroll or a shrinking row above
        // moves it.
        row->setGeometry(0, int(std::round(top)), width, int(heightOf(index)));
        row->show();
    }
    _relayouting = false;
}

} // namespace app
