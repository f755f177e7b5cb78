#pragma once

#include "platform/ui/SwipeActionPane.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <vector>

namespace platform::ui {
class ScrollIndicator;
class SwipeGroup;
class SwipeRow;
} // namespace platform::ui

namespace app {

// A vertical list of swipe rows that makes row widgets only for the rows in
// view and hands them to other entries as the list scrolls, so a list of
// thousands costs what a screenful does. Entries are told apart by key: a row
// that is open, dismissed or collapsing keeps its look by key whatever widget
// shows it, and a collapsing row takes its shrinking height in the list.
//
// Every entry's content has the same natural height, measured from the first
// one made. The list is transparent where no row lies; a thin indicator over
// its right edge shows while it scrolls (rows keep their full width).
class SwipeRowList final : public QAbstractScrollArea
{
    Q_OBJECT

public:
    struct Delegate
    {
        // A new, empty content widget for a row.
        std::function<QWidget *(QWidget *parent)> createContent;
        // Shows entry `index` in a content made by createContent.
        std::function<void(QWidget *content, int index)> bindContent;
        std::function<QString(int index)> key;
        std::function<platform::ui::SwipeRowConfig(int index)> config;
    };

    SwipeRowList(platform::ui::SwipeGroup *group, Delegate delegate, QWidget *parent = nullptr);
    ~SwipeRowList() override;

    // The entries changed: `count` of them now. Rows in view are bound again.
    void setCount(int count);
    int count() const { return _count; }

    // The row showing entry `index` or `key`; null while it is out of view.
    platform::ui::SwipeRow *rowAt(int index) const;
    platform::ui::SwipeRow *rowFor(const QString &key) const;
    // Row widgets made so far (those in view and a few spare).
    int createdRows() const { return int(_pool.size()); }
    platform::ui::ScrollIndicator *scrollIndicator() const { return _indicator; }
    qreal naturalRowHeight() const { return _rowHeight; }
    // Entry `index`'s place in the viewport (it may lie outside it).
    QRectF rowRect(int index) const;

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent *event) override;

private:
    void relayout();
    void measure();
    void rowChanged(const QString &key);
    qreal heightOf(int index) const;
    // The y of entry `index` in the content, counting the collapsed rows above it.
    qreal topOf(int index) const;
    platform::ui::SwipeRow *makeRow();
    void bind(platform::ui::SwipeRow *row, int index);

    QPointer<platform::ui::SwipeGroup> _group;
    Delegate _delegate;
    int _count = 0;
    qreal _rowHeight = 0;
    QHash<QString, int> _indexOfKey;
    QHash<QString, qreal> _factors; // keys whose rows are collapsing or collapsed
    std::vector<platform::ui::SwipeRow *> _pool;
    std::map<int, platform::ui::SwipeRow *> _shown; // entry → row in view
    bool _relayouting = false;
    platform::ui::ScrollIndicator *_indicator;
};

} // namespace app
