/*
 * Drives a spinner disc from an EdgeOverscroll's signals. pulled() maps the overscroll to a
 * progress value and a disc position. released() either starts a refresh or sends the disc back,
 * and finishRefresh() shrinks the disc until the scale settles and the phase returns to Idle. The
 * disc's position (`_top`), size (`_scale`) and rotation (`_spin`) are each animated. place()
 * positions the Indicator from `_top`, and the Indicator paints only from the controller's
 * getters.
 */
#include "platform/ui/PullToRefresh.h"

#include "platform/ui/EdgeOverscroll.h"

#include <QAbstractScrollArea>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace platform::ui {

class PullToRefresh::Indicator final : public QWidget
{
public:
    Indicator(PullToRefresh *controller, QWidget *parent)
        : QWidget(parent)
        , _controller(controller)
    {
        // Transparent to the mouse, so presses and pulls reach the area underneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const PullToRefreshStyle &style = _controller->style();
        const qreal scale = _controller->scale();
        // At the end of a dismissal the scale reaches 0, and nothing is painted.
        if (scale <= 0)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPointF centre(width() / 2.0, height() / 2.0);
        painter.translate(centre);
        painter.scale(scale, scale);
        const qreal radius = style.diameter / 2;
        // A soft shadow below the disc, growing with its elevation.
        for (int i = 3; i >= 1; --i) {
            // Integer division gives alphas of 6, 9 and 18 for i = 3, 2, 1.
            QColor shadow(0, 0, 0, int(18 / i));
            painter.setPen(Qt::NoPen);
            painter.setBrush(shadow);
            painter.drawEllipse(QPointF(0, style.elevation / 2), radius + style.elevation * i / 3.0,
                                radius + style.elevation * i / 3.0);
        }
        painter.setBrush(style.background);
        painter.drawEllipse(QPointF(0, 0), radius, radius);

        // While refreshing the arc is a fixed three quarters of a turn. Otherwise it is 0.8 of the
        // progress, so progress 0.5 gives 0.4 × 360 = 144 degrees.
        const qreal progress = _controller->phase() == Phase::Refreshing ? 0.75 : _controller->pullProgress() * 0.8;
        if (progress <= 0)
            return;
        QPen pen(style.color, style.strokeWidth);
        pen.setCapStyle(Qt::SquareCap);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        const qreal arcRadius = radius * 0.5;
        const QRectF arc(-arcRadius, -arcRadius, 2 * arcRadius, 2 * arcRadius);
        // Qt angles are in sixteenths of a degree, counter-clockwise from three o'clock. The arc
        // starts at twelve o'clock and moves back as the turn grows, and the negative span draws
        // clockwise.
        const int start = int(std::lround((90 - 360 * _controller->turn()) * 16));
        painter.drawArc(arc, start, -int(std::lround(360 * progress * 16)));
    }

private:
    PullToRefresh *_controller;
};

PullToRefresh::PullToRefresh(QAbstractScrollArea *area, EdgeOverscroll *overscroll)
    : QObject(area)
    , _area(area)
    , _overscroll(overscroll ? overscroll : area->findChild<EdgeOverscroll *>(QString(), Qt::FindDirectChildrenOnly))
    , _top(new AnimatedValue(-styles::pullToRefresh.diameter, this))
    , _scale(new AnimatedValue(1, this))
    , _spin(new QVariantAnimation(this))
    , _indicator(new Indicator(this, area))
{
    if (!_overscroll)
        _overscroll = new EdgeOverscroll(area);
    // Turns the top edge on and leaves the bottom edge as it was.
    _overscroll->setEdges(true, _overscroll->bottomEnabled());
    // A refresh must be reachable with a mouse too.
    _overscroll->setMousePulls(true);
    _spin->setStartValue(0.0);
    _spin->setEndValue(1.0);
    _spin->setDuration(int(_style.turnDuration.count()));
    _spin->setLoopCount(-1);
    connect(_spin, &QVariantAnimation::valueChanged, this, [this] { _indicator->update(); });
    connect(_top, &AnimatedValue::valueChanged, this, [this] { place(); });
    connect(_scale, &AnimatedValue::valueChanged, this, [this] {
        _indicator->update();
        Q_EMIT changed();
    });
    // After a dismissal the disc is hidden again and its scale restored, so the next pull starts
    // full size.
    connect(_scale, &AnimatedValue::settled, this, [this](qreal value) {
        if (_phase == Phase::Dismissing && value <= 0) {
            _top->jumpTo(-_style.diameter);
            _scale->jumpTo(1);
            _progress = 0;
            setPhase(Phase::Idle);
        }
    });
    connect(_overscroll, &EdgeOverscroll::overscrollChanged, this, &PullToRefresh::pulled);
    connect(_overscroll, &EdgeOverscroll::released, this, &PullToRefresh::released);
    place();
}

void PullToRefresh::setStyle(const PullToRefreshStyle &style)
{
    _style = style;
    _spin->setDuration(int(_style.turnDuration.count()));
    if (_phase == Phase::Idle)
        _top->jumpTo(-_style.diameter);
    place();
}

QWidget *PullToRefresh::indicator() const
{
    return _indicator;
}

qreal PullToRefresh::turn() const
{
    return _spin->state() == QAbstractAnimation::Running ? _spin->currentValue().toReal() : 0;
}

void PullToRefresh::pulled(qreal overscroll)
{
    if (!_overscroll->isPulling())
        return; // the content springing back moves no disc
    switch (_phase) {
    case Phase::Refreshing:
    case Phase::Dismissing:
        return;
    case Phase::Idle:
    case Phase::Pulling:
    case Phase::Armed:
        break;
    }
    if (overscroll <= 0) {
        _progress = 0;
        _top->jumpTo(-_style.diameter);
        setPhase(Phase::Idle);
        return;
    }
    // With trigger 80: overscroll 40 gives progress 0.5 and top -40+80×0.5 = 0. Overscroll 80
    // gives progress 1 and top 40, the resting place. Overscroll 120 gives progress 1.5 and top
    // -40+80×1.25 = 60.
    _progress = std::min<qreal>(overscroll / _style.triggerDistance, 1.5);
    // The disc comes down with the pull and reaches its resting place when armed.
    _top->jumpTo(-_style.diameter + (_style.displacement + _style.diameter) * std::min<qreal>(_progress, 1.25));
    setPhase(_progress >= 1 ? Phase::Armed : Phase::Pulling);
    _indicator->update();
}

void PullToRefresh::released(qreal)
{
    // Only an armed pull starts a refresh; a short pull glides the disc back out.
    switch (_phase) {
    case Phase::Armed:
        setPhase(Phase::Refreshing);
        _top->moveTo(_style.displacement, Motion::Animate, _style.settleDuration, _style.curve);
        _spin->start();
        Q_EMIT refreshRequested();
        return;
    case Phase::Pulling:
        _progress = 0;
        setPhase(Phase::Idle);
        _top->moveTo(-_style.diameter, Motion::Animate, _style.settleDuration, _style.curve);
        return;
    case Phase::Idle:
    case Phase::Refreshing:
    case Phase::Dismissing:
        return;
    }
}

void PullToRefresh::finishRefresh()
{
    // Outside a refresh this does nothing.
    if (_phase != Phase::Refreshing)
        return;
    _spin->stop();
    setPhase(Phase::Dismissing);
    _scale->moveTo(0, Motion::Animate, _style.dismissDuration, _style.curve);
}

void PullToRefresh::setPhase(Phase phase)
{
    if (_phase == phase)
        return;
    _phase = phase;
    _indicator->update();
    Q_EMIT changed();
}

void PullToRefresh::place()
{
    if (!area())
        return;
    // Room for the shadow around the disc.
    const int margin = int(std::ceil(_style.elevation * 2));
    const int size = int(std::ceil(_style.diameter)) + 2 * margin;
    const int x = area()->width() / 2 - size / 2;
    // The viewport may be moved by the pull; the disc hangs from the area's top.
    const int top = area()->contentsRect().top() + int(std::round(_top->value())) - margin;
    _indicator->setGeometry(x, top, size, size);
    _indicator->setVisible(_top->value() > -_style.diameter);
    _indicator->raise();
    Q_EMIT changed();
}

QAbstractScrollArea *PullToRefresh::area() const
{
    return qobject_cast<QAbstractScrollArea *>(_area.data());
}

} // namespace platform::ui
