#include "platform/ui/EdgeOverscroll.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace platform::ui {

namespace {
// Pixels per 1/8 degree of a wheel without pixel deltas (40 px a notch).
constexpr qreal pixelsPerAngle = 1.0 / 3;
} // namespace

EdgeOverscroll::EdgeOverscroll(QAbstractScrollArea *area)
    : QObject(area)
    , _area(area)
    , _offset(new AnimatedValue(0, this))
{
    _wheelPause.setSingleShot(true);
    connect(&_wheelPause, &QTimer::timeout, this, [this] {
        if (_pulling)
            release();
    });
    connect(_offset, &AnimatedValue::valueChanged, this, [this](qreal value) {
        apply(value);
        Q_EMIT overscrollChanged(value);
    });
    area->viewport()->installEventFilter(this);
    area->installEventFilter(this);
}

EdgeOverscroll::~EdgeOverscroll()
{
    // Usually torn down with its area, which is then no longer a scroll area.
    _offset->disconnect(this);
}

void EdgeOverscroll::setEdges(bool top, bool bottom)
{
    _topEnabled = top;
    _bottomEnabled = bottom;
    if ((!top && overscroll() > 0) || (!bottom && overscroll() < 0))
        _offset->jumpTo(0);
}

bool EdgeOverscroll::pullBy(qreal pixels)
{
    if (!area() || pixels == 0)
        return false;
    const QScrollBar *bar = area()->verticalScrollBar();
    const qreal current = overscroll();
    const qreal height = std::max(1, area()->viewport()->height());
    auto resisted = [&](qreal delta) {
        const qreal share = std::min<qreal>(1, std::abs(current) / height);
        return delta * _style.friction * (1 - share) * (1 - share);
    };
    qreal next;
    if (current > 0) {
        // Pushing back gives way at once; pulling further meets resistance.
        next = pixels < 0 ? std::max<qreal>(0, current + pixels) : current + resisted(pixels);
    } else if (current < 0) {
        next = pixels > 0 ? std::min<qreal>(0, current + pixels) : current + resisted(pixels);
    } else if (pixels > 0 && bar->value() <= bar->minimum() && _topEnabled) {
        next = resisted(pixels);
    } else if (pixels < 0 && bar->value() >= bar->maximum() && _bottomEnabled) {
        next = resisted(pixels);
    } else {
        return false;
    }
    _pulling = true;
    _offset->jumpTo(next);
    return true;
}

void EdgeOverscroll::release()
{
    const bool wasPulling = std::exchange(_pulling, false);
    _wheelPause.stop();
    if (wasPulling)
        Q_EMIT released(overscroll());
    _offset->moveTo(0, Motion::Animate, _style.bounceDuration, _style.bounceCurve);
}

bool EdgeOverscroll::eventFilter(QObject *watched, QEvent *event)
{
    if (!area())
        return false;
    if (watched == _area.data() && event->type() == QEvent::Resize && overscroll() != 0) {
        // The area lays its viewport out anew; start from there.
        _base = QRect();
        _pulling = false;
        _offset->jumpTo(0);
        return false;
    }
    if (watched == area()->viewport() && event->type() == QEvent::Wheel)
        return wheel(static_cast<QWheelEvent *>(event));
    return false;
}

bool EdgeOverscroll::wheel(QWheelEvent *event)
{
    const QPointF delta =
        event->pixelDelta().isNull() ? QPointF(event->angleDelta()) * pixelsPerAngle : QPointF(event->pixelDelta());
    if (std::abs(delta.y()) < std::abs(delta.x()))
        return false;
    switch (event->phase()) {
    case Qt::ScrollEnd:
        if (_pulling) {
            release();
            return true;
        }
        return false;
    case Qt::ScrollBegin:
        return false;
    case Qt::ScrollMomentum:
    case Qt::ScrollUpdate:
    case Qt::NoScrollPhase:
        break;
    }
    // Positive wheel deltas scroll towards the top: the content moves down.
    if (!pullBy(delta.y()))
        return false;
    if (event->phase() == Qt::NoScrollPhase)
        _wheelPause.start(_style.wheelPause);
    return true;
}

void EdgeOverscroll::apply(qreal value)
{
    if (!area())
        return;
    QWidget *viewport = area()->viewport();
    if (_base.isNull()) {
        if (value == 0)
            return;
        _base = viewport->geometry();
    }
    viewport->move(_base.x(), _base.y() + int(std::round(value)));
    if (value == 0)
        _base = QRect();
}

QAbstractScrollArea *EdgeOverscroll::area() const
{
    return qobject_cast<QAbstractScrollArea *>(_area.data());
}

} // namespace platform::ui
