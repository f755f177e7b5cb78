#pragma once

#include "platform/ui/AnimatedValue.h"

#include <QColor>
#include <QObject>

namespace platform::ui {

// Mixes two colours channel by channel (premultiplied, so a fade from
// transparent does not pass through black).
QColor mixColors(const QColor &from, const QColor &to, qreal t);

// A colour paint code reads, moved to a new colour at once or over a duration.
class AnimatedColor final : public QObject
{
    Q_OBJECT

public:
    explicit AnimatedColor(const QColor &initial, QObject *parent = nullptr);

    QColor color() const;
    QColor target() const { return _to; }

    void moveTo(const QColor &target, Motion motion, std::chrono::milliseconds duration, const QEasingCurve &curve);

Q_SIGNALS:
    void colorChanged();

private:
    QColor _from;
    QColor _to;
    AnimatedValue *_mix;
};

} // namespace platform::ui
