#pragma once

#include "platform/ui/VelocityTracker.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QTimer>

#include <functional>

class QMouseEvent;
class QWheelEvent;
class QWidget;

namespace platform::ui {

// Turns pointer input over a widget and everything inside it into horizontal
// drags: a press that moves sideways past the drag distance (mouse, or touch
// through its mouse events), or a sideways touchpad or tilt-wheel scroll. A
// press that becomes a drag is taken back from the child that had it, so its
// buttons do not click and its long-press timers stop; a mostly vertical
// move is left alone (it is a list's scroll). Distances and speeds are in
// screen pixels, rightwards positive.
class HorizontalDragRecognizer final : public QObject
{
    Q_OBJECT

public:
    struct Callbacks
    {
        // May a drag start that has moved `dx` so far? (Default: yes.)
        std::function<bool(qreal dx)> mayStart{};
        // The drag starts; false refuses it.
        std::function<bool()> began{};
        std::function<void(qreal dx)> moved{};
        std::function<void(qreal velocity)> ended{};
        // A press on the content: true takes it from the content (for
        // instance to close an open row on a tap instead of clicking).
        std::function<bool()> claimsPress{};
        // A claimed press ended without a drag.
        std::function<void()> claimedTap{};
    };

    HorizontalDragRecognizer(QWidget *owner, Callbacks callbacks);

    // Watches `object` and every widget below it, now and later added.
    void watch(QObject *object);
    bool isDragging() const { return _pointer == Pointer::Dragging || _wheelDragging; }
    // Ends a gesture under way as a release without speed.
    void cancel();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool pressed(QObject *target, QMouseEvent *event);
    bool moved(QObject *target, QMouseEvent *event);
    bool released(QMouseEvent *event);
    bool wheel(QWheelEvent *event);
    bool start(QObject *target, qreal dx);

    QWidget *_owner;
    Callbacks _callbacks;

    enum class Pointer { Idle, Pressed, Dragging, Ignoring };
    Pointer _pointer = Pointer::Idle;
    QPointF _pressGlobal;
    qreal _lastX = 0;
    bool _claimed = false;
    bool _sendingCancel = false;
    VelocityTracker _velocity;

    // A wheel gives scroll phases when the device has them; otherwise its
    // swipe ends after a short pause in the stream.
    bool _wheelDragging = false;
    qreal _wheelX = 0;
    QTimer _wheelPause;
};

// Pixels a wheel event scrolls: its pixel delta, or 40 px a notch.
QPointF wheelPixels(const QWheelEvent &event);

// Installs `filter` on `object` and every widget below it, once each.
void filterWidgetTree(QObject *object, QObject *filter);

// Takes a press back from the widget that has it, with a left-button release
// far outside it: a button does not click, a long press stops. The release is
// an ordinary (not synthesized) mouse event.
void takePressBack(QObject *target);

} // namespace platform::ui
