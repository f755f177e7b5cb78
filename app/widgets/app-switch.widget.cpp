/*
 * Paints an on/off switch whose thumb position and colours follow one animated value from 0 (off)
 * to 1 (on). A user toggle animates that value, while setOn sets the checked state with signals
 * blocked and moves the value with the motion it is given. Every change of the value repaints the
 * switch.
 */
#include "widgets/app-switch.widget.h"

#include <QPainter>
#include <QSignalBlocker>

namespace app {

namespace {

QColor mix(const QColor &from, const QColor &to, qreal t)
{
    // Linear blend per channel, alpha included: at t = 0.5, white and black give mid grey.
    return QColor::fromRgbF(
        from.redF() + (to.redF() - from.redF()) * t, from.greenF() + (to.greenF() - from.greenF()) * t,
        from.blueF() + (to.blueF() - from.blueF()) * t, from.alphaF() + (to.alphaF() - from.alphaF()) * t);
}

} // namespace

AppSwitch::AppSwitch(QWidget *parent, const AppSwitchStyle &style)
    : QAbstractButton(parent)
    , _style(style)
    , _position(new AnimatedValue(0, this))
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(_position, &AnimatedValue::valueChanged, this, [this] { update(); });
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        // A toggle, by tap or by setChecked, animates the thumb; setOn bypasses this signal and
        // moves with its own motion.
        _position->moveTo(on ? 1 : 0, Motion::Animate, _style.duration, QEasingCurve(QEasingCurve::OutCubic));
    });
}

void AppSwitch::setOn(bool on, Motion motion)
{
    {
        // Blocking signals keeps toggled from firing, so listeners are not told and the animated
        // move above is not started.
        const QSignalBlocker quiet(this);
        setChecked(on);
    }
    _position->moveTo(on ? 1 : 0, motion, _style.duration, QEasingCurve(QEasingCurve::OutCubic));
}

QRectF AppSwitch::trackRect() const
{
    const QSizeF track = _style.track;
    return QRectF(QPointF((width() - track.width()) / 2, (height() - track.height()) / 2), track);
}

QRectF AppSwitch::thumbRect() const
{
    const QRectF track = trackRect();
    const qreal d = _style.thumbDiameter;
    // The thumb is centred on the track's end caps: with a 34 by 14 track and a 20 thumb it starts
    // 3 left of the track and travels 20, ending 3 past its right edge.
    const qreal left = track.left() - (d - track.height()) / 2;
    const qreal travel = track.width() - track.height();
    return QRectF(left + travel * _position->value(), track.center().y() - d / 2, d, d);
}

QColor AppSwitch::thumbColor() const
{
    return mix(_style.thumbOff, _style.thumbOn, _position->value());
}

QColor AppSwitch::trackColor() const
{
    return mix(_style.trackOff, _style.trackOn, _position->value());
}

void AppSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF track = trackRect();
    painter.setBrush(trackColor());
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    const QRectF thumb = thumbRect();
    painter.setBrush(_style.thumbShadow);
    // The shadow is the same circle one pixel lower, drawn first so the thumb hides all but its
    // lower edge.
    painter.drawEllipse(thumb.translated(0, 1));
    painter.setBrush(thumbColor());
    painter.drawEllipse(thumb);
}

} // namespace app
