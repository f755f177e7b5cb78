/*
 * Animates a button's scale between 1 and pressedScale with an overshooting ease. scaleChanged is
 * emitted on each animation step so that views can repaint.
 */
#include "widget/views/PressableButtonStyle.h"

#include <QEasingCurve>

namespace widget {

PressableButtonStyle::PressableButtonStyle(QObject *parent)
    : QObject(parent)
{
    QEasingCurve spring(QEasingCurve::OutBack);
    spring.setOvershoot(0.8);
    _animation.setEasingCurve(spring);
    _animation.setDuration(durationMs);
    // Start and end values are both 1 until the first press, so the animation always holds a
    // defined value.
    _animation.setStartValue(1.0);
    _animation.setEndValue(1.0);
    connect(&_animation, &QVariantAnimation::valueChanged, this, [this] { Q_EMIT scaleChanged(); });
}

void PressableButtonStyle::setPressed(bool pressed)
{
    if (pressed == _pressed)
        return;
    _pressed = pressed;
    // From wherever the scale is now, so a quick tap reverses smoothly.
    const qreal from = scale();
    _animation.stop();
    _animation.setStartValue(from);
    _animation.setEndValue(pressed ? pressedScale : 1.0);
    _animation.start();
}

qreal PressableButtonStyle::scale() const
{
    if (_animation.state() == QAbstractAnimation::Running)
        return _animation.currentValue().toReal();
    // Once the animation stops, the press state alone gives the resting scale.
    return _pressed ? pressedScale : 1.0;
}

} // namespace widget
