#pragma once

#include "platform/ui/AnimatedValue.h"

#include <QEasingCurve>
#include <QObject>

#include <chrono>

namespace platform::ui {

// How the sliding panel moves under the hand and on its own.
struct SlidingPanelMotion
{
    // A release faster than this (pixels per second) flings the panel in its
    // direction; a slower one settles it at the nearer end.
    qreal flingVelocity;
    // A settle over the whole travel; shorter distances take a share of it.
    std::chrono::milliseconds settleDuration;
    std::chrono::milliseconds minimumSettleDuration;
    QEasingCurve settleCurve;
    // A fling carries its speed into the motion and slows to a stop.
    QEasingCurve flingCurve;
};

namespace styles {
inline const SlidingPanelMotion slidingPanelMotion{
    .flingVelocity = 400,
    .settleDuration = std::chrono::milliseconds(300),
    .minimumSettleDuration = std::chrono::milliseconds(120),
    .settleCurve = curves::fastOutSlowIn(),
    .flingCurve = curves::decelerate(),
};
} // namespace styles

// The sliding panel's position and its motion: 0 is closed, 1 fully open. The
// panel widget feeds it drags and releases and paints from `position()`;
// anyone else opens and closes the panel through it. It settles only fully
// open or fully closed and reports each arrival once.
class SlidingPanelController final : public QObject
{
    Q_OBJECT

public:
    explicit SlidingPanelController(QObject *parent = nullptr);

    qreal position() const { return _position->value(); }
    bool isOpen() const { return _settled == Settled::Open; }
    bool isClosed() const { return _settled == Settled::Closed; }
    bool isDragging() const { return _dragging; }
    bool isAnimating() const { return _position->isRunning(); }

    void setMotion(const SlidingPanelMotion &motion) { _motion = motion; }
    const SlidingPanelMotion &motion() const { return _motion; }

    // Pixels between the closed and the open height; the panel widget keeps it
    // current so drags move the sheet with the pointer.
    void setTravel(qreal pixels);
    qreal travel() const { return _travel; }

    // Slide fully open or closed (a jump puts it there at once, as for a state
    // restored at start-up). Interrupts a running settle; ignored mid-drag.
    void open(Motion motion = Motion::Animate);
    void close(Motion motion = Motion::Animate);

    // Forwards the open and close requests of another object (a state
    // holder's controller with openRequested/closeRequested signals) to this
    // panel for as long as both live.
    template <class Requests> void takeRequestsFrom(Requests *requests)
    {
        connect(requests, &Requests::openRequested, this, [this] { open(); });
        connect(requests, &Requests::closeRequested, this, [this] { close(); });
    }

    // The gesture, in pixels along the panel's travel (upwards positive).
    void beginDrag();
    void dragBy(qreal pixelsUp);
    // `velocityUp` in pixels per second, upwards positive.
    void endDrag(qreal velocityUp);

Q_SIGNALS:
    void positionChanged(qreal position);
    // The panel has come to rest fully open / fully closed after being elsewhere.
    void opened();
    void closed();

private:
    enum class Settled { Open, Closed, Between };

    void settleTo(qreal target, Motion motion, qreal speed);
    void arrived(qreal position);

    SlidingPanelMotion _motion = styles::slidingPanelMotion;
    AnimatedValue *_position;
    qreal _travel = 0;
    bool _dragging = false;
    Settled _settled = Settled::Closed;
};

} // namespace platform::ui
