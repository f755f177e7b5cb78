#include "platform/ui/AnimatedValue.h"

#include <QSignalBlocker>
#include <QVariantAnimation>

namespace platform::ui {

AnimatedValue::AnimatedValue(qreal initial, QObject *parent)
    : QObject(parent)
    , _animation(new QVariantAnimation(this))
    , _value(initial)
    , _target(initial)
{
    connect(_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setValue(value.toReal()); });
    connect(_animation, &QAbstractAnimation::finished, this, [this] {
        setValue(_target);
        Q_EMIT settled(_value);
    });
}

AnimatedValue::~AnimatedValue()
{
    // No signals from a half-destroyed owner.
    _animation->disconnect(this);
}

bool AnimatedValue::isRunning() const
{
    return _animation->state() == QAbstractAnimation::Running;
}

void AnimatedValue::moveTo(qreal target, Motion motion, std::chrono::milliseconds duration, const QEasingCurve &curve)
{
    if (motion == Motion::Jump || duration.count() <= 0 || target == _value) {
        jumpTo(target);
        return;
    }
    _animation->stop();
    _target = target;
    {
        // A stopped animation still sits at its last time and reports the
        // value there as its key values change; none of that is ours.
        const QSignalBlocker quiet(_animation);
        _animation->setStartValue(_value);
        _animation->setEndValue(target);
        _animation->setDuration(int(duration.count()));
        _animation->setEasingCurve(curve);
    }
    _animation->start();
}

void AnimatedValue::jumpTo(qreal target)
{
    _animation->stop();
    _target = target;
    setValue(target);
    Q_EMIT settled(_value);
}

void AnimatedValue::setValue(qreal value)
{
    if (value == _value)
        return;
    _value = value;
    Q_EMIT valueChanged(_value);
}

} // namespace platform::ui
