#pragma once

#include <QEasingCurve>
#include <QObject>
#include <QPointF>

#include <chrono>

class QVariantAnimation;

namespace platform::ui {

namespace curves {
inline QEasingCurve cubic(qreal x1, qreal y1, qreal x2, qreal y2)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1.0, 1.0));
    return curve;
}
// Material's standard curve: quick to leave, gentle to arrive.
inline QEasingCurve fastOutSlowIn()
{
    return cubic(0.4, 0.0, 0.2, 1.0);
}
// Starts at full speed and slows to a stop: a fling that carries on.
inline QEasingCurve decelerate()
{
    return cubic(0.0, 0.0, 0.2, 1.0);
}
// The platform's plain ease (0.25, 0.1, 0.25, 1).
inline QEasingCurve ease()
{
    return cubic(0.25, 0.1, 0.25, 1.0);
}
} // namespace curves

// How a visual setter reaches its new value: over the style's duration and
// curve, or at once (state restored at start-up, a theme switch).
enum class Motion { Animate, Jump };

// One number that paint code reads, moved to a target either at once or by an
// animation with a duration and a curve. A new target starts from wherever the
// value is now, so an interrupted move carries on smoothly.
class AnimatedValue final : public QObject
{
    Q_OBJECT

public:
    explicit AnimatedValue(qreal initial, QObject *parent = nullptr);
    ~AnimatedValue() override;

    qreal value() const { return _value; }
    qreal target() const { return _target; }
    bool isRunning() const;

    // A zero duration jumps as well.
    void moveTo(qreal target, Motion motion, std::chrono::milliseconds duration, const QEasingCurve &curve);
    void jumpTo(qreal target);

Q_SIGNALS:
    void valueChanged(qreal value);
    // The value has reached its target, at the end of a move or by a jump.
    void settled(qreal value);

private:
    void setValue(qreal value);

    QVariantAnimation *_animation;
    qreal _value;
    qreal _target;
};

} // namespace platform::ui
