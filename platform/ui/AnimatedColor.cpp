/*
 * Blends two colours in premultiplied RGB and animates between them. An AnimatedValue runs the mix
 * fraction from 0 to 1, color() mixes the stored start and target at that fraction, and moveTo()
 * restarts the fraction from the colour shown now.
 */
#include "platform/ui/AnimatedColor.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

QColor mixColors(const QColor &from, const QColor &to, qreal t)
{
    if (t <= 0)
        return from;
    if (t >= 1)
        return to;
    const QColor a = from.toRgb();
    const QColor b = to.toRgb();
    const qreal alpha = a.alphaF() + (b.alphaF() - a.alphaF()) * t;
    if (alpha <= 0)
        return QColor(0, 0, 0, 0);
    auto channel = [&](qreal x, qreal y) {
        // Example: red at alpha 0 mixed toward blue at alpha 1 with t 0.5 gives alpha 0.5, a blue
        // channel of 0.5 / 0.5 = 1 and a red channel of 0, so the midpoint does not turn dark.
        const qreal premultiplied = x * a.alphaF() + (y * b.alphaF() - x * a.alphaF()) * t;
        return std::clamp(premultiplied / alpha, qreal(0), qreal(1));
    };
    QColor mixed;
    mixed.setRgbF(float(channel(a.redF(), b.redF())), float(channel(a.greenF(), b.greenF())),
                  float(channel(a.blueF(), b.blueF())), float(alpha));
    return mixed;
}

AnimatedColor::AnimatedColor(const QColor &initial, QObject *parent)
    : QObject(parent)
    , _from(initial)
    , _to(initial)
    , _mix(new AnimatedValue(1, this))
{
    connect(_mix, &AnimatedValue::valueChanged, this, &AnimatedColor::colorChanged);
}

QColor AnimatedColor::color() const
{
    return mixColors(_from, _to, _mix->value());
}

void AnimatedColor::moveTo(const QColor &target, Motion motion, std::chrono::milliseconds duration,
                           const QEasingCurve &curve)
{
    // A repeated target is ignored, except a Jump that arrives mid-animation, which still snaps to
    // it.
    if (target == _to && (motion == Motion::Animate || !_mix->isRunning()))
        return;
    _from = color();
    _to = target;
    _mix->jumpTo(0);
    _mix->moveTo(1, motion, duration, curve);
    Q_EMIT colorChanged();
}

} // namespace platform::ui
