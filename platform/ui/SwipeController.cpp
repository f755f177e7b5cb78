/*
 * Tracks one row's swipe through the phases Idle, Dragging, Dismissing, Collapsing and Dismissed,
 * with `_offset` in row widths and `_height` as a factor of the row's height. Both values report
 * each step as `changed`. When the offset settles, a dismissing row starts to collapse and a row
 * back at rest tells its group, which may drop it. When the height settles at 0, the row becomes
 * Dismissed and reports that. Opening, dragging and dismissing call the group's `opening()` so
 * other rows close. The gesture must run as `beginDrag`, `dragBy`, then `endDrag`.
 */
#include "platform/ui/SwipeController.h"

#include "platform/ui/SwipeGroup.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

namespace {
qreal sign(SwipeSide side)
{
    // The start pane shows while the content moves towards the end (positive).
    return side == SwipeSide::Start ? 1 : -1;
}
} // namespace

SwipeController::SwipeController(SwipeGroup *group, QString key, SwipeRowConfig config, const SwipeRowStyle &style)
    : QObject(group)
    , _group(group)
    , _key(std::move(key))
    , _config(std::move(config))
    , _style(style)
    , _offset(new AnimatedValue(0, this))
    , _height(new AnimatedValue(1, this))
{
    connect(_offset, &AnimatedValue::valueChanged, this, &SwipeController::changed);
    connect(_height, &AnimatedValue::valueChanged, this, &SwipeController::changed);
    connect(_offset, &AnimatedValue::settled, this, [this] {
        switch (_phase) {
        case Phase::Dismissing:
            startCollapse(_collapse);
            break;
        case Phase::Idle:
            // Only a row fully closed with nothing running counts as rested; a row settled open
            // stays in the group.
            if (isAtRest())
                _group->rested(this);
            break;
        case Phase::Dragging:
        case Phase::Collapsing:
        case Phase::Dismissed:
            break;
        }
    });
    connect(_height, &AnimatedValue::settled, this, [this](qreal value) {
        // Height settles outside a collapse, or short of 0, are ignored.
        if (_phase != Phase::Collapsing || value > 0)
            return;
        _phase = Phase::Dismissed;
        // Taken out first: the callback may rebuild the list or reset the key.
        const auto onDismissed = std::exchange(_onDismissed, {});
        Q_EMIT dismissed();
        if (onDismissed)
            onDismissed();
    });
}

std::optional<SwipeSide> SwipeController::revealedSide() const
{
    const qreal value = offset();
    if (value > 0)
        return SwipeSide::Start;
    if (value < 0)
        return SwipeSide::End;
    return std::nullopt;
}

bool SwipeController::isAtRest() const
{
    return _phase == Phase::Idle && offset() == 0 && !_offset->isRunning();
}

// A missing pane gives 0, so dragging towards it cannot move the row. A dismissable pane can be
// dragged across the whole width; otherwise the limit is the extent clamped to [0, 1].
qreal SwipeController::limit(SwipeSide side) const
{
    const auto &pane = _config.pane(side);
    if (!pane)
        return 0;
    return pane->dismissal ? 1.0 : std::clamp(pane->extentRatio, qreal(0), qreal(1));
}

void SwipeController::open(SwipeSide side, Motion motion)
{
    const auto &pane = _config.pane(side);
    // Opening is ignored while dragging or dismissing, when disabled, or when the side has no
    // pane.
    if (!pane || !_config.enabled || _phase != Phase::Idle)
        return;
    _group->opening(this);
    if (motion == Motion::Jump) {
        _offset->jumpTo(sign(side) * pane->extentRatio);
        return;
    }
    settleTo(sign(side) * pane->extentRatio, 0);
}

void SwipeController::close(Motion motion)
{
    // A dismissing row cannot be closed; closing mid-drag ends the drag without `endDrag`.
    if (_phase != Phase::Idle && _phase != Phase::Dragging)
        return;
    _phase = Phase::Idle;
    if (motion == Motion::Jump) {
        _offset->jumpTo(0);
        return;
    }
    settleTo(0, 0);
}

void SwipeController::dismiss(SwipeSide side, std::chrono::milliseconds collapse, std::function<void()> onDismissed)
{
    // Works from Idle or mid-drag, but only once per row.
    if (isDismissed())
        return;
    _group->opening(this);
    _phase = Phase::Dismissing;
    _onDismissed = std::move(onDismissed);
    _collapse = collapse;
    const auto &pane = _config.pane(side);
    // The pane's own slide-out time is used if it has one; the collapse time is kept until the
    // slide-out settles.
    const auto duration = pane && pane->dismissal ? pane->dismissal->dismissDuration : _style.settleDuration;
    _offset->moveTo(sign(side), Motion::Animate, duration, _style.dismissCurve);
}

void SwipeController::startCollapse(std::chrono::milliseconds duration)
{
    _phase = Phase::Collapsing;
    _height->moveTo(0, Motion::Animate, duration, _style.collapseCurve);
}

bool SwipeController::beginDrag(qreal width)
{
    // The width must be positive because `dragBy` divides by it; a row already dragging may begin
    // again.
    if (!_config.enabled || width <= 0 || (_phase != Phase::Idle && _phase != Phase::Dragging))
        return false;
    _width = width;
    _phase = Phase::Dragging;
    // Jumping to the current value stops any running settle.
    _offset->jumpTo(_offset->value()); // catches a settling row where it is
    _group->opening(this);
    return true;
}

void SwipeController::dragBy(qreal pixels)
{
    if (_phase != Phase::Dragging)
        return;
    // Pixels become row widths: on a 400 px row, 100 px gives 0.25, and 300 px towards a
    // non-dismissable 0.4 pane is held at 0.4.
    const qreal value = std::clamp(offset() + pixels / _width, -limit(SwipeSide::End), limit(SwipeSide::Start));
    _offset->jumpTo(value);
}

void SwipeController::endDrag(qreal velocity)
{
    if (_phase != Phase::Dragging)
        return;
    _phase = Phase::Idle;
    const qreal value = offset();
    const std::optional<SwipeSide> side = revealedSide();
    // A release at exactly 0 has nothing to settle, so the group is told at once.
    if (!side) {
        _group->rested(this);
        return;
    }
    const SwipeActionPane &pane = *_config.pane(*side);
    if (pane.dismissal && std::abs(value) >= pane.dismissal->threshold) {
        const auto onDismissed = pane.dismissal->onDismissed;
        dismiss(*side, pane.dismissal->collapseDuration, onDismissed);
        return;
    }
    // A fling decides by its direction, a slow release by how much shows.
    const qreal outwards = velocity * sign(*side);
    bool toOpen;
    // On the start side, a release at −500 px/s (above 400) closes, whatever shows; a slow release
    // with a 0.4 pane opens at 0.2 or more.
    if (std::abs(velocity) >= _style.flingVelocity)
        toOpen = outwards > 0;
    else
        toOpen = std::abs(value) >= pane.extentRatio / 2;
    settleTo(toOpen ? sign(*side) * pane.extentRatio : 0,
             std::abs(velocity) >= _style.flingVelocity ? std::abs(velocity) : 0);
}

// The time scales with distance, reaching the full `settleDuration` at 0.4. A fling caps it at 3 s
// × pixels ÷ speed, and the result is clamped between the minimum and full durations. A 0.2 move
// on a 400 px row gives 125 ms; a 2000 px/s fling cuts that to 120.
void SwipeController::settleTo(qreal target, qreal speed)
{
    const qreal distance = std::abs(target - offset());
    // A zero distance jumps instead of running an empty animation.
    if (distance == 0) {
        _offset->jumpTo(target);
        return;
    }
    // A whole pane (or 0.4 of the row, whichever is more) takes the full time.
    qint64 duration = std::llround(_style.settleDuration.count() * std::min<qreal>(1, distance / 0.4));
    if (speed > 0 && _width > 0)
        duration = std::min<qint64>(duration, std::llround(3 * 1000 * distance * _width / speed));
    duration = std::clamp<qint64>(duration, _style.minimumSettleDuration.count(), _style.settleDuration.count());
    _offset->moveTo(target, Motion::Animate, std::chrono::milliseconds(duration), _style.settleCurve);
}

} // namespace platform::ui
