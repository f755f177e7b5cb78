/*
 * Makes a `SwipeController` for each key on demand, as its child, and relays each controller's
 * `changed` and `dismissed` as `rowChanged` and `dismissed` with the key. Controllers call
 * `opening()` as a row opens, drags or is dismissed, which closes every other row not being
 * dismissed. They call `rested()` once closed, which forgets them. Scrollbar moves call
 * `closeAll()`.
 */
#include "platform/ui/SwipeGroup.h"

#include "platform/ui/SwipeController.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QScrollBar>

namespace platform::ui {

SwipeGroup::SwipeGroup(QObject *parent)
    : QObject(parent)
{
}

SwipeGroup::~SwipeGroup()
{
    // No reports from rows torn down with the group.
    for (SwipeController *row : std::as_const(_rows))
        row->disconnect(this);
}

SwipeController *SwipeGroup::find(const QString &key) const
{
    return _rows.value(key, nullptr);
}

SwipeController *SwipeGroup::controller(const QString &key, const SwipeRowConfig &config)
{
    // An existing controller takes the new config but keeps the style it was made with.
    if (SwipeController *row = find(key)) {
        row->setConfig(config);
        return row;
    }
    // A new controller copies the current group style; a later `setStyle()` does not reach it.
    auto *row = new SwipeController(this, key, config, _style);
    _rows.insert(key, row);
    connect(row, &SwipeController::changed, this, [this, row] { Q_EMIT rowChanged(row->key()); });
    connect(row, &SwipeController::dismissed, this, [this, row] { Q_EMIT dismissed(row->key()); });
    return row;
}

void SwipeGroup::open(const QString &key, const SwipeRowConfig &config, SwipeSide side, Motion motion)
{
    controller(key, config)->open(side, motion);
}

void SwipeGroup::dismiss(const QString &key, const SwipeRowConfig &config, SwipeSide side,
                         std::chrono::milliseconds collapse, std::function<void()> onDismissed)
{
    controller(key, config)->dismiss(side, collapse, std::move(onDismissed));
}

void SwipeGroup::close(const QString &key, Motion motion)
{
    if (SwipeController *row = find(key))
        row->close(motion);
}

void SwipeGroup::closeAll(Motion motion)
{
    // Copied: a jump to rest drops the row from the table.
    const auto rows = _rows.values();
    for (SwipeController *row : rows)
        if (row->config().closeOnScroll && !row->isDismissed())
            row->close(motion);
}

void SwipeGroup::forget(const QString &key)
{
    SwipeController *row = _rows.take(key);
    if (!row)
        return;
    row->disconnect(this);
    // `forget()` can run inside the controller's own settle handler via `rested()`, so deletion
    // waits for the event loop.
    row->deleteLater();
    // The view learns that the key is back at rest.
    Q_EMIT rowChanged(key);
}

void SwipeGroup::closeOnScroll(QAbstractScrollArea *area)
{
    closeOnScroll(area->verticalScrollBar());
    closeOnScroll(area->horizontalScrollBar());
}

void SwipeGroup::closeOnScroll(QAbstractSlider *slider)
{
    connect(slider, &QAbstractSlider::valueChanged, this, [this] { closeAll(); });
}

void SwipeGroup::opening(SwipeController *opened)
{
    const auto rows = _rows.values();
    for (SwipeController *row : rows)
        if (row != opened && !row->isDismissed())
            row->close();
}

void SwipeGroup::rested(SwipeController *row)
{
    // A controller already forgotten, and replaced by a new one for the same key, may still
    // report; only the one in the table is dropped.
    if (_rows.value(row->key()) != row)
        return;
    forget(row->key());
}

} // namespace platform::ui
