#pragma once

#include "platform/ui/AnimatedValue.h"
#include "platform/ui/SwipeActionPane.h"

#include <QHash>
#include <QObject>
#include <QString>

class QAbstractScrollArea;
class QAbstractSlider;

namespace platform::ui {

class SwipeController;

// The swipe rows of one list: keeps each row's swipe state by the row's key
// (only while it is away from rest, so a list of thousands holds a handful),
// keeps at most one row open, and closes them all when the list scrolls. Rows
// that are created lazily, reused for other keys or rebuilt find their state
// again by key.
class SwipeGroup final : public QObject
{
    Q_OBJECT

public:
    explicit SwipeGroup(QObject *parent = nullptr);
    ~SwipeGroup() override;

    void setStyle(const SwipeRowStyle &style) { _style = style; }
    const SwipeRowStyle &style() const { return _style; }

    // The key's state, or none while that row is at rest.
    SwipeController *find(const QString &key) const;
    // The key's state, made when needed; an existing one takes `config`.
    SwipeController *controller(const QString &key, const SwipeRowConfig &config);

    // Convenience for a page: open a row's pane (the row's "more" button),
    // dismiss it with a collapse, close it.
    void open(const QString &key, const SwipeRowConfig &config, SwipeSide side, Motion motion = Motion::Animate);
    void dismiss(const QString &key, const SwipeRowConfig &config, SwipeSide side, std::chrono::milliseconds collapse,
                 std::function<void()> onDismissed = {});
    void close(const QString &key, Motion motion = Motion::Animate);

    // Closes every open row that closes on scroll (rows being dismissed go on).
    void closeAll(Motion motion = Motion::Animate);

    // Drops a key's state, so its row shows at rest again: a dismissed row
    // whose removal failed comes back.
    void forget(const QString &key);

    // Closes the open rows whenever `area` (or the slider) scrolls.
    void closeOnScroll(QAbstractScrollArea *area);
    void closeOnScroll(QAbstractSlider *slider);

Q_SIGNALS:
    // The row with `key` moved, resized or came to rest: repaint or relayout it.
    void rowChanged(const QString &key);
    // The row with `key` has been dismissed and collapsed.
    void dismissed(const QString &key);

private:
    friend class SwipeController;
    // A row starts to open or drag: the others close.
    void opening(SwipeController *row);
    // A row came to rest closed: its state is no longer needed.
    void rested(SwipeController *row);

    SwipeRowStyle _style = styles::swipeRow;
    QHash<QString, SwipeController *> _rows;
};

} // namespace platform::ui
