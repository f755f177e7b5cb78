#pragma once

#include "platform/ui/AnimatedValue.h"

#include <QEasingCurve>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTimer>

#include <chrono>

class QAbstractScrollArea;
class QMouseEvent;
class QWheelEvent;

namespace platform::ui {

struct EdgeOverscrollStyle
{
    // Pulling past an end gets harder the further it goes (share of the
    // visible height); the pull moves the content by this factor at first.
    qreal friction;
    std::chrono::milliseconds bounceDuration;
    QEasingCurve bounceCurve;
    // A wheel without scroll phases has ended its pull after this pause.
    std::chrono::milliseconds wheelPause;
    // A notched mouse wheel (no pixel deltas): each notch past the top pulls
    // this far (before the stiffening), so a few notches reach a refresh, and
    // the pull lasts through this pause between notches.
    qreal wheelNotchPull;
    std::chrono::milliseconds notchedWheelPause;
};

namespace styles {
inline const EdgeOverscrollStyle edgeOverscroll{
    .friction = 0.52,
    .bounceDuration = std::chrono::milliseconds(400),
    .bounceCurve = QEasingCurve(QEasingCurve::OutCubic),
    .wheelPause = std::chrono::milliseconds(150),
    .wheelNotchPull = 45,
    .notchedWheelPause = std::chrono::milliseconds(350),
};
} // namespace styles

// Lets a scroll area's content be pulled past its ends and springs it back:
// the bounce of a phone's lists, driven by touchpad and wheel scrolling at an
// end, and by touch: a finger dragged up or down over the content scrolls it
// and pulls past the ends. Mouse drags are left to the content, unless mouse
// pulls are switched on: then a mouse dragged down from the top pulls as a
// finger does (what pull to refresh needs on a desktop). Each end can
// be switched off, so content can stop exactly at its top. A list too short
// to scroll still bounces. Works on any scroll area by moving its viewport.
class EdgeOverscroll final : public QObject
{
    Q_OBJECT

public:
    explicit EdgeOverscroll(QAbstractScrollArea *area);
    ~EdgeOverscroll() override;

    void setStyle(const EdgeOverscrollStyle &style) { _style = style; }
    void setEdges(bool top, bool bottom);
    void setMousePulls(bool on) { _mousePulls = on; }
    bool topEnabled() const { return _topEnabled; }
    bool bottomEnabled() const { return _bottomEnabled; }

    // Positive: pulled down past the top; negative: pushed up past the bottom.
    qreal overscroll() const { return _offset->value(); }
    bool isPulling() const { return _pulling; }

    // `pixels` of pointer motion (positive downwards) at an end.
    // Returns whether the motion went into the overscroll.
    bool pullBy(qreal pixels);
    // The pull is over: report it and spring back.
    void release();

Q_SIGNALS:
    void overscrollChanged(qreal overscroll);
    // The pull ended at `overscroll`, just before springing back.
    void released(qreal overscroll);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool wheel(QWheelEvent *event);
    bool touch(QObject *target, QMouseEvent *event);
    void scrollBy(qreal dy);
    void watch(QObject *object);
    void apply(qreal value);

    // Held as a widget: while the area is torn down it is no scroll area any
    // more, and area() then answers none.
    QAbstractScrollArea *area() const;
    QPointer<QWidget> _area;
    EdgeOverscrollStyle _style = styles::edgeOverscroll;
    AnimatedValue *_offset;
    QTimer _wheelPause;
    bool _topEnabled = true;
    bool _bottomEnabled = true;
    bool _pulling = false;
    bool _mousePulls = false;
    QRect _base; // the viewport's own place while it is moved

    // A finger on the content (the mouse events made from it).
    enum class Touch { Idle, Pressed, Dragging, Ignoring };
    Touch _touch = Touch::Idle;
    bool _touchIsMouse = false;
    QPointF _touchStart;
    qreal _touchY = 0;
};

} // namespace platform::ui
