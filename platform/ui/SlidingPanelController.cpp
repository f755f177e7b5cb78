/*
 * Holds the panel's position from 0 (closed) to 1 (open) in an animated value and decides where it
 * comes to rest. During a drag the value jumps by pixel deltas divided by the travel. A release
 * picks an end by fling speed or, if slower, by which end is nearer. open and close request the
 * ends when no drag is running. settleTo turns a distance into a duration and curve. arrived runs
 * on each settle of the value and emits opened or closed only when the rest state changes.
 */
#include "platform/ui/SlidingPanelController.h"

#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace platform::ui {

SlidingPanelController::SlidingPanelController(QObject *parent)
    : QObject(parent)
    , _position(new AnimatedValue(0, this))
{
    connect(_position, &AnimatedValue::valueChanged, this, &SlidingPanelController::positionChanged);
    connect(_position, &AnimatedValue::settled, this, [this](qreal value) { arrived(value); });
}

void SlidingPanelController::setTravel(qreal pixels)
{
    _travel = std::max<qreal>(0, pixels);
}

void SlidingPanelController::open(Motion motion)
{
    if (_dragging)
        return;
    settleTo(1, motion, 0);
}

void SlidingPanelController::close(Motion motion)
{
    if (_dragging)
        return;
    settleTo(0, motion, 0);
}

void SlidingPanelController::beginDrag()
{
    // Catch the sheet where it is, even mid-settle.
    _position->jumpTo(_position->value());
    _dragging = true;
    // Marked between, so the next arrival at either end is reported, even at the end the drag
    // started from.
    _settled = Settled::Between;
}

void SlidingPanelController::dragBy(qreal pixelsUp)
{
    // No travel means nothing to drag, and this check also keeps the division below from dividing
    // by zero.
    if (!_dragging || _travel <= 0)
        return;
    // Example: travel 500 with 50 pixels up adds 0.1, kept within 0..1.
    _position->jumpTo(std::clamp(_position->value() + pixelsUp / _travel, qreal(0), qreal(1)));
}

void SlidingPanelController::endDrag(qreal velocityUp)
{
    if (!_dragging)
        return;
    _dragging = false;
    const qreal position = _position->value();
    qreal target;
    // Example with the default 400: a 500 px/s downward release goes to 0 even from 0.9, while a
    // 300 px/s one from 0.9 goes to 1.
    if (std::abs(velocityUp) >= _motion.flingVelocity)
        target = velocityUp > 0 ? 1 : 0;
    else
        target = position >= 0.5 ? 1 : 0;
    settleTo(target, Motion::Animate, std::abs(velocityUp) >= _motion.flingVelocity ? std::abs(velocityUp) : 0);
}

void SlidingPanelController::settleTo(qreal target, Motion motion, qreal speed)
{
    const qreal distance = std::abs(target - _position->value());
    // Already at the target: no animation is started.
    if (distance == 0) {
        _position->jumpTo(target);
        return;
    }
    _settled = Settled::Between;
    using std::chrono::milliseconds;
    const auto full = _motion.settleDuration.count();
    // The duration is the distance's share of a full settle: half the travel at 300 ms gives 150
    // ms.
    qint64 duration = qint64(std::llround(qreal(full) * distance));
    QEasingCurve curve = _motion.settleCurve;
    if (speed > 0 && _travel > 0) {
        // The decelerating curve starts at about five times its average
        // speed; match that start to the release so the sheet does not jump.
        duration = std::min<qint64>(duration, qint64(std::llround(5 * 1000 * distance * _travel / speed)));
        curve = _motion.flingCurve;
    }
    // The 63 ms of that example is raised to the 120 ms minimum; no settle runs longer than a full
    // one.
    duration = std::clamp<qint64>(duration, _motion.minimumSettleDuration.count(), full);
    _position->moveTo(target, motion, milliseconds(duration), curve);
}

void SlidingPanelController::arrived(qreal position)
{
    // A settle notice during a drag is not a rest.
    if (_dragging)
        return;
    // Values at or beyond an end count as that end; anything else is between and emits nothing.
    const Settled now = position >= 1 ? Settled::Open : position <= 0 ? Settled::Closed : Settled::Between;
    if (now == _settled)
        return;
    _settled = now;
    switch (now) {
    case Settled::Open:
        Q_EMIT opened();
        break;
    case Settled::Closed:
        Q_EMIT closed();
        break;
    case Settled::Between:
        break;
    }
}

} // namespace platform::ui
