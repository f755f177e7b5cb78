/*
 * Turns mouse and wheel events, filtered on a widget and its descendants, into horizontal drags.
 * Mouse input runs a small state machine (Idle, Pressed, Dragging, Ignoring) through pressed,
 * moved, start and released. The callbacks are only told of a press once it passes the drag
 * distance more sideways than vertically. Wheel input takes a separate path whose swipe ends at a
 * ScrollEnd phase, or after a pause timer for devices without phases. Both paths feed one
 * VelocityTracker, whose speed goes to the ended callback. Helpers here filter new children and
 * take a press back from a child.
 */
#include "platform/ui/HorizontalDragRecognizer.h"

#include <QApplication>
#include <QChildEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

#include <cmath>

namespace platform::ui {

namespace {
constexpr std::chrono::milliseconds wheelPause{150};
// A notch is 120 eighths of a degree.
constexpr qreal pixelsPerAngle = 1.0 / 3;
} // namespace

QPointF wheelPixels(const QWheelEvent &event)
{
    // Touchpads give pixel deltas. Plain wheels give only angle deltas, so one notch of 120
    // becomes 40 px.
    return event.pixelDelta().isNull() ? QPointF(event.angleDelta()) * pixelsPerAngle : QPointF(event.pixelDelta());
}

void takePressBack(QObject *target)
{
    // A point this far off lies outside any widget, so the release lands away from the pressed
    // button and it does not click.
    const QPointF away(-1e6, -1e6);
    QMouseEvent cancel(QEvent::MouseButtonRelease, away, away, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &cancel);
}

HorizontalDragRecognizer::HorizontalDragRecognizer(QWidget *owner, Callbacks callbacks)
    : QObject(owner)
    , _owner(owner)
    , _callbacks(std::move(callbacks))
{
    _wheelPause.setSingleShot(true);
    _wheelPause.setInterval(wheelPause);
    // Only phaseless wheel swipes start this timer. Its timeout ends such a swipe with no speed.
    connect(&_wheelPause, &QTimer::timeout, this, [this] {
        if (std::exchange(_wheelDragging, false) && _callbacks.ended)
            _callbacks.ended(0);
    });
    watch(owner);
}

void filterWidgetTree(QObject *object, QObject *filter)
{
    if (!object->isWidgetType())
        return;
    // Removing first keeps a single filter per widget when a tree is watched again, for instance
    // by ChildAdded and by an explicit watch.
    object->removeEventFilter(filter);
    object->installEventFilter(filter);
    // Non-widget children end the recursion at the type check above.
    for (QObject *child : object->children())
        filterWidgetTree(child, filter);
}

void HorizontalDragRecognizer::watch(QObject *object)
{
    filterWidgetTree(object, this);
}

void HorizontalDragRecognizer::cancel()
{
    // Read before the state is reset, so ended is only called for a drag that was really under
    // way.
    const bool dragging = isDragging();
    _pointer = Pointer::Idle;
    _wheelDragging = false;
    _claimed = false;
    _wheelPause.stop();
    if (dragging && _callbacks.ended)
        _callbacks.ended(0);
}

bool HorizontalDragRecognizer::eventFilter(QObject *watched, QEvent *event)
{
    // The release sent by takePressBack passes through this filter too. Handling it would end the
    // drag that start() has just begun.
    if (_sendingCancel)
        return false;
    switch (event->type()) {
    case QEvent::ChildAdded:
        watch(static_cast<QChildEvent *>(event)->child());
        return false;
    case QEvent::MouseButtonPress:
    // The second press of a double click starts a gesture like any other press.
    case QEvent::MouseButtonDblClick:
        return pressed(watched, static_cast<QMouseEvent *>(event));
    case QEvent::MouseMove:
        return moved(watched, static_cast<QMouseEvent *>(event));
    case QEvent::MouseButtonRelease:
        return released(static_cast<QMouseEvent *>(event));
    case QEvent::Wheel:
        return wheel(static_cast<QWheelEvent *>(event));
    default:
        return false;
    }
}

bool HorizontalDragRecognizer::pressed(QObject *target, QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return false;
    // A press travels up through the parents of the widget under it; take it once.
    if (_pointer == Pointer::Pressed && event->globalPosition() == _pressGlobal)
        return false;
    _pointer = Pointer::Pressed;
    _pressGlobal = event->globalPosition();
    _lastX = _pressGlobal.x();
    _velocity.reset();
    // The velocity samples start at the press point, so a quick flick from rest still measures its
    // speed.
    _velocity.add(_pressGlobal, event->timestamp());
    // The owner's own presses are its own (its action areas, say).
    _claimed = target != _owner && _callbacks.claimsPress && _callbacks.claimsPress();
    return _claimed;
}

bool HorizontalDragRecognizer::moved(QObject *target, QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return false;
    const QPointF global = event->globalPosition();
    switch (_pointer) {
    case Pointer::Idle:
    case Pointer::Ignoring:
        return false;
    case Pointer::Pressed: {
        _velocity.add(global, event->timestamp());
        const QPointF delta = global - _pressGlobal;
        const qreal slop = QApplication::startDragDistance();
        // Vertical wins ties. With a drag distance of 10, a move of (12, 12) is a scroll and (12,
        // 4) starts a drag.
        if (std::abs(delta.y()) >= slop && std::abs(delta.y()) >= std::abs(delta.x())) {
            _pointer = Pointer::Ignoring; // a vertical scroll, not ours
            // A claimed press keeps eating its moves even when it turns out to be a scroll.
            return _claimed;
        }
        // The press has not yet moved sideways past the drag distance.
        if (std::abs(delta.x()) < slop)
            return _claimed;
        // A refused start has already set Ignoring, so the rest of this press is left to the
        // content.
        if (!start(target, delta.x()))
            return _claimed;
        break;
    }
    case Pointer::Dragging:
        _velocity.add(global, event->timestamp());
        break;
    }
    // The drag counts from the touch-down point, so the first step takes up
    // the drag distance and the content catches up with the pointer.
    if (_callbacks.moved)
        _callbacks.moved(global.x() - _lastX);
    _lastX = global.x();
    return true;
}

bool HorizontalDragRecognizer::start(QObject *target, qreal dx)
{
    // began is only called once mayStart agrees. A refusal from either ignores the rest of this
    // press.
    if ((_callbacks.mayStart && !_callbacks.mayStart(dx)) || (_callbacks.began && !_callbacks.began())) {
        _pointer = Pointer::Ignoring;
        return false;
    }
    _pointer = Pointer::Dragging;
    // Only a press the content actually received is taken back. A claimed press was already eaten,
    // and a press on the owner belongs to the owner.
    if (!_claimed && target != _owner) {
        // Take the press back from the content.
        _sendingCancel = true;
        takePressBack(target);
        _sendingCancel = false;
    }
    // A drag is no tap, so the release must not report claimedTap.
    _claimed = false;
    return true;
}

bool HorizontalDragRecognizer::released(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return false;
    // The state is reset before any callback runs, so the gesture is over whatever the callbacks
    // do.
    const Pointer pointer = std::exchange(_pointer, Pointer::Idle);
    const bool claimed = std::exchange(_claimed, false);
    switch (pointer) {
    case Pointer::Dragging:
        // The release point is added so both the last step and the final speed include it.
        _velocity.add(event->globalPosition(), event->timestamp());
        if (_callbacks.moved)
            _callbacks.moved(event->globalPosition().x() - _lastX);
        if (_callbacks.ended)
            _callbacks.ended(_velocity.velocity().x());
        return true;
    case Pointer::Pressed:
        if (claimed && _callbacks.claimedTap)
            _callbacks.claimedTap();
        return claimed;
    case Pointer::Idle:
    case Pointer::Ignoring:
        // Outside a drag, a release is eaten only when its press was claimed.
        return claimed;
    }
    return false;
}

bool HorizontalDragRecognizer::wheel(QWheelEvent *event)
{
    const QPointF delta = wheelPixels(*event);
    // Once a swipe is under way, vertical jitter does not end it. Before that, a step at least as
    // vertical as horizontal, such as (3, 3), goes to the list.
    if (!_wheelDragging && std::abs(delta.x()) <= std::abs(delta.y()))
        return false; // vertical: the list's
    switch (event->phase()) {
    case Qt::ScrollEnd:
        if (std::exchange(_wheelDragging, false)) {
            _velocity.add(QPointF(_wheelX, 0), event->timestamp());
            if (_callbacks.ended)
                _callbacks.ended(_velocity.velocity().x());
        }
        // A ScrollEnd is eaten even when no swipe was under way.
        return true;
    case Qt::ScrollMomentum:
        return true; // the system's coasting after the fingers left: ours ends at the lift
    case Qt::ScrollBegin:
    case Qt::ScrollUpdate:
    case Qt::NoScrollPhase:
        break;
    }
    if (!_wheelDragging) {
        // Only reached when both deltas are zero, as on some ScrollBegin events. Such an event is
        // eaten without starting a swipe.
        if (delta.x() == 0)
            return true;
        if ((_callbacks.mayStart && !_callbacks.mayStart(delta.x())) || (_callbacks.began && !_callbacks.began()))
            return false;
        _wheelDragging = true;
        _wheelX = 0;
        _velocity.reset();
        // The first sample sits at 0 before this step is added, so the tracker measures the step
        // itself.
        _velocity.add(QPointF(_wheelX, 0), event->timestamp());
    }
    _wheelX += delta.x();
    _velocity.add(QPointF(_wheelX, 0), event->timestamp());
    if (_callbacks.moved)
        _callbacks.moved(delta.x());
    if (event->phase() == Qt::NoScrollPhase)
        _wheelPause.start();
    return true;
}

} // namespace platform::ui
