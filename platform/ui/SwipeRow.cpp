/*
 * Hosts one content widget inside a row and shifts it sideways by the swipe offset that the
 * group's controller holds for the row's key, painting the revealed pane behind it. The row keeps
 * no swipe state of its own: every read goes through controller(), which is null while the row is
 * at rest, and the group's rowChanged signal calls sync() to reposition the content, apply the
 * collapse height and repaint. Drags arrive through the recognizer's callbacks and are turned onto
 * the start-to-end axis before they reach the controller. Presses and releases on the row itself
 * hit-test the pane's placed actions to run a tapped action.
 */
#include "platform/ui/SwipeRow.h"

#include "platform/ui/HorizontalDragRecognizer.h"
#include "platform/ui/SwipeController.h"
#include "platform/ui/SwipeGroup.h"
#include "platform/ui/SwipePanePainter.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace platform::ui {

SwipeRow::SwipeRow(SwipeGroup *group, QWidget *parent)
    : QWidget(parent)
    , _group(group)
{
    // The recognizer drives the controller through these callbacks. Each one calls controller()
    // again rather than caching it, because beginDrag creates the controller through the group and
    // a key change points the row at another one.
    HorizontalDragRecognizer::Callbacks callbacks;
    callbacks.mayStart = [this](qreal dx) { return mayStart(dx); };
    callbacks.began = [this] { return beginDrag(); };
    // Deltas are flipped in right-to-left layouts, so the controller always sees positive as
    // movement toward the end edge.
    callbacks.moved = [this](qreal dx) {
        if (SwipeController *row = controller())
            row->dragBy(alongAxis(dx));
    };
    callbacks.ended = [this](qreal velocity) {
        if (SwipeController *row = controller())
            row->endDrag(alongAxis(velocity));
    };
    // With a pane showing, a tap on the content only closes it; a row on its
    // way out takes no input at all.
    callbacks.claimsPress = [this] {
        const SwipeController *row = controller();
        return row && (row->isDismissed() || row->revealedSide());
    };
    callbacks.claimedTap = [this] {
        const SwipeController *row = controller();
        if (row && !row->isDismissed())
            close();
    };
    _drag = new HorizontalDragRecognizer(this, std::move(callbacks));
    // Every row of the group hears every rowChanged; a row resyncs only for its own key.
    connect(_group, &SwipeGroup::rowChanged, this, [this](const QString &key) {
        if (key == _key)
            sync();
    });
}

SwipeRow::~SwipeRow() = default;

void SwipeRow::setKey(const QString &key)
{
    // The same key needs no resync, and a drag already under way is kept.
    if (key == _key)
        return;
    // A pointer gesture belongs to the row it started on.
    _drag->cancel();
    _key = key;
    // sync() reads the new key's controller, so the content is placed at once at that key's offset
    // and height.
    sync();
}

void SwipeRow::setConfig(SwipeRowConfig config)
{
    _config = std::move(config);
    // A live controller takes the new config at once. Without one, _config is passed to the group
    // when open, dismiss or beginDrag asks it for a controller.
    if (SwipeController *row = controller())
        row->setConfig(_config);
    update();
}

void SwipeRow::setContent(QWidget *content)
{
    if (_content == content)
        return;
    // Deleting through the QPointer: if the old content was already destroyed elsewhere, the
    // pointer reads null and the delete does nothing.
    delete _content;
    _content = content;
    if (_content) {
        _content->setParent(this);
        // Drags start on the content, so the recognizer must see the content's own events and not
        // only the row's.
        _drag->watch(_content);
        _content->show();
    }
    // The natural height comes from the content, so the list must ask for the size hints again.
    updateGeometry();
    sync();
}

void SwipeRow::open(SwipeSide side, Motion motion)
{
    _group->open(_key, _config, side, motion);
}

void SwipeRow::close(Motion motion)
{
    _group->close(_key, motion);
}

void SwipeRow::dismiss(SwipeSide side, std::chrono::milliseconds collapse, std::function<void()> onDismissed)
{
    _group->dismiss(_key, _config, side, collapse, std::move(onDismissed));
}

SwipeController *SwipeRow::controller() const
{
    // Null whenever the group keeps no state for the key.
    return _group->find(_key);
}

qreal SwipeRow::offset() const
{
    const SwipeController *row = controller();
    return row ? row->offset() : 0;
}

qreal SwipeRow::heightFactor() const
{
    const SwipeController *row = controller();
    return row ? row->heightFactor() : 1;
}

// Gives the height the row has when not collapsing. It uses height-for-width when the content
// supports it and the row has a width. Otherwise it takes the larger of the two hints, clamped
// into the content's own limits. For example, hints of 40 and 48 with a maximum height of 44 give
// 44.
qreal SwipeRow::naturalHeight() const
{
    if (!_content)
        return 0;
    if (_content->hasHeightForWidth() && width() > 0)
        return _content->heightForWidth(width());
    const int hint = std::max(_content->sizeHint().height(), _content->minimumSizeHint().height());
    return std::clamp(hint, _content->minimumHeight(), _content->maximumHeight());
}

QSize SwipeRow::sizeHint() const
{
    const int width = _content ? _content->sizeHint().width() : 0;
    // The collapse factor scales the height: a natural 60 at a factor of 0.5 gives 30.
    return QSize(width, int(std::round(naturalHeight() * heightFactor())));
}

QSize SwipeRow::minimumSizeHint() const
{
    const qreal factor = heightFactor();
    // While collapsing, the minimum shrinks with the factor so the layout may give the row less
    // than its natural height.
    if (factor < 1)
        return QSize(0, int(std::round(naturalHeight() * factor)));
    return QSize(0, int(naturalHeight()));
}

void SwipeRow::sync()
{
    const qreal factor = heightFactor();
    const qreal natural = naturalHeight();
    // Heights change only while collapsing (or coming back); a swipe alone
    // moves the content and repaints, without asking the list to lay out.
    if (factor < 1) {
        // A fixed height makes the layout follow each step of the collapse: a natural 80 at a
        // factor of 0.25 gives 20.
        setFixedHeight(int(std::round(natural * factor)));
    } else if (_appliedFactor < 1) {
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
    }
    // _appliedFactor remembers the last factor applied, so updateGeometry runs only when the
    // factor changes.
    if (factor != _appliedFactor) {
        _appliedFactor = factor;
        updateGeometry();
    }
    if (_content) {
        // While collapsing, the content keeps its natural height and the shrinking row clips it
        // instead of squashing it.
        const int contentHeight = factor < 1 ? int(std::round(natural)) : height();
        // The offset is a fraction of the width: 0.3 on a row 400 wide puts the content at x =
        // 120, or at -120 right-to-left.
        const int x = int(std::round(alongAxis(offset() * width())));
        _content->setGeometry(x, 0, width(), contentHeight);
    }
    update();
}

void SwipeRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    sync();
}

void SwipeRow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Start and end swap with the layout direction, so the content's x must be worked out again.
    if (event->type() == QEvent::LayoutDirectionChange)
        sync();
}

void SwipeRow::paintEvent(QPaintEvent *)
{
    const SwipeController *row = controller();
    if (!row)
        return;
    const std::optional<SwipeSide> side = row->revealedSide();
    // Nothing is drawn while the row is at rest or while the revealed side has no pane.
    if (!side || !row->config().pane(*side))
        return;
    QPainter painter(this);
    // During a collapse the pane is laid out over the natural height, like the content, so the
    // actions do not shrink with the row.
    const QRectF rect(0, 0, width(), row->heightFactor() < 1 ? naturalHeight() : height());
    const SwipeActionPane &pane = *row->config().pane(*side);
    const auto placed =
        SwipePanePainter::layout(rect, pane, *side, row->offset(), layoutDirection() == Qt::RightToLeft);
    SwipePanePainter::paint(painter, pane, placed, _group->style());
}

// Pointer input: drags come through the recognizer; the row's own presses
// are the action panes'.

bool SwipeRow::mayStart(qreal dx) const
{
    if (!_config.enabled)
        return false;
    if (const SwipeController *row = controller()) {
        if (row->isDismissed())
            return false;
        if (row->offset() != 0)
            return true; // an open row can always be dragged back
    }
    // A drag from rest needs a pane for its direction. Positive along the axis needs startPane and
    // negative needs endPane; in a left-to-right layout, dx = +5 needs startPane.
    return alongAxis(dx) > 0 ? bool(_config.startPane) : bool(_config.endPane);
}

bool SwipeRow::beginDrag()
{
    // Remembered so that a controller made only for this attempt can be removed if the drag is
    // refused.
    const bool existed = controller() != nullptr;
    SwipeController *row = _group->controller(_key, _config);
    if (row->beginDrag(width()))
        return true;
    // A refused drag leaves no state behind, so an at-rest row again has a null controller. A
    // controller that existed before, or one not at rest, is kept.
    if (!existed && row->isAtRest())
        _group->forget(_key);
    return false;
}

void SwipeRow::mousePressEvent(QMouseEvent *event)
{
    // Other buttons are ignored and passed on to the parent.
    if (event->button() != Qt::LeftButton)
        return event->ignore();
    // The press only records which action lies under it; the tap fires on release, and only over
    // the same action.
    _pressedAction = -1;
    if (const SwipeController *row = controller(); row && row->revealedSide() && !row->isDismissed()) {
        const SwipeSide side = *row->revealedSide();
        if (const auto &pane = row->config().pane(side)) {
            const auto placed = SwipePanePainter::layout(QRectF(rect()), *pane, side, row->offset(),
                                                         layoutDirection() == Qt::RightToLeft);
            _pressedAction = SwipePanePainter::actionAt(placed, event->position());
        }
    }
    // Accepted even when no action was hit, so that the release comes back to this row.
    event->accept();
}

void SwipeRow::mouseReleaseEvent(QMouseEvent *event)
{
    // Only a release that ended no drag arrives here.
    const int pressed = std::exchange(_pressedAction, -1);
    // A tap needs both a left-button release and a press that landed on an action.
    if (event->button() != Qt::LeftButton || pressed < 0)
        return;
    const SwipeController *row = controller();
    // The row may have changed between press and release (closed, or started to be dismissed), so
    // the state is checked again.
    if (!row || !row->revealedSide() || row->isDismissed())
        return;
    const SwipeSide side = *row->revealedSide();
    const auto &pane = row->config().pane(side);
    // The config may have been replaced since the press, so the index is checked against the
    // current pane.
    if (!pane || pressed >= int(pane->actions.size()))
        return;
    const auto placed =
        SwipePanePainter::layout(QRectF(rect()), *pane, side, row->offset(), layoutDirection() == Qt::RightToLeft);
    // The layout is redone at the release position; sliding off the pressed action cancels the
    // tap.
    if (SwipePanePainter::actionAt(placed, event->position()) != pressed)
        return;
    // Copied: the tap may rebuild the list and delete this row.
    const SwipeAction action = pane->actions[size_t(pressed)];
    // The close is asked of the group under this row's key before the callback runs.
    if (action.closesOnTap)
        _group->close(_key);
    if (action.onTap)
        action.onTap();
}

} // namespace platform::ui
