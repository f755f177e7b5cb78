#include "platform/ui/EdgeOverscroll.h"

#include "platform/ui/HorizontalDragRecognizer.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QChildEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace platform::ui {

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
    watch(area->viewport());
    area->installEventFilter(this);
}

void EdgeOverscroll::watch(QObject *object)
{
    filterWidgetTree(object, this);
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
    switch (event->type()) {
    case QEvent::ChildAdded:
        if (watched != _area.data())
            watch(static_cast<QChildEvent *>(event)->child());
        return false;
    case QEvent::Wheel:
        return watched == area()->viewport() && wheel(static_cast<QWheelEvent *>(event));
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        return watched != _area.data() && touch(watched, static_cast<QMouseEvent *>(event));
    default:
        return false;
    }
}

bool EdgeOverscroll::touch(QObject *target, QMouseEvent *event)
{
    const bool mouse = event->source() == Qt::MouseEventNotSynthesized;
    if (mouse && !_mousePulls)
        return false; // a mouse drag selects or presses, as on any desktop
    const QPointF global = event->globalPosition();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // The press travels up through the parents; take it once.
        if (event->button() == Qt::LeftButton && !(_touch == Touch::Pressed && global == _touchStart)) {
            _touch = Touch::Pressed;
            _touchIsMouse = mouse;
            _touchStart = global;
            _touchY = global.y();
        }
        return false;
    case QEvent::MouseMove:
        if (mouse && !(event->buttons() & Qt::LeftButton)) {
            // A hover, or the release went elsewhere: no drag is under way.
            _touch = Touch::Idle;
            return false;
        }
        switch (_touch) {
        case Touch::Idle:
        case Touch::Ignoring:
            return false;
        case Touch::Pressed: {
            const QPointF moved = global - _touchStart;
            const qreal slop = QApplication::startDragDistance();
            if (std::abs(moved.x()) >= slop && std::abs(moved.x()) > std::abs(moved.y())) {
                _touch = Touch::Ignoring; // sideways: a swipe row's or a pager's
                return false;
            }
            if (std::abs(moved.y()) < slop)
                return false;
            if (_touchIsMouse) {
                // The mouse only pulls: down, from the top; any other drag stays the content's.
                const QScrollBar *bar = area()->verticalScrollBar();
                if (moved.y() <= 0 || !_topEnabled || bar->value() > bar->minimum() || overscroll() < 0) {
                    _touch = Touch::Ignoring;
                    return false;
                }
            }
            // Taken back first: the release that does it passes through here
            // too, and must find no drag under way.
            takePressBack(target);
            _touch = Touch::Dragging;
            _touchY = _touchStart.y();
            break;
        }
        case Touch::Dragging:
            break;
        }
        scrollBy(global.y() - _touchY);
        _touchY = global.y();
        return true;
    case QEvent::MouseButtonRelease: {
        const Touch touch = std::exchange(_touch, Touch::Idle);
        if (touch != Touch::Dragging)
            return false;
        scrollBy(global.y() - _touchY);
        if (_pulling)
            release();
        return true;
    }
    default:
        return false;
    }
}

void EdgeOverscroll::scrollBy(qreal dy)
{
    if (dy == 0 || !area())
        return;
    // Back out of an overscroll first, then scroll, then pull past the end.
    if ((overscroll() > 0 && dy < 0) || (overscroll() < 0 && dy > 0)) {
        const qreal before = overscroll();
        pullBy(dy);
        dy += before - overscroll();
        if (dy == 0 || overscroll() != 0)
            return;
    }
    QScrollBar *bar = area()->verticalScrollBar();
    const int wanted = bar->value() - int(std::round(dy));
    const int value = std::clamp(wanted, bar->minimum(), bar->maximum());
    bar->setValue(value);
    if (wanted != value)
        pullBy(qreal(value - wanted));
}

bool EdgeOverscroll::wheel(QWheelEvent *event)
{
    const QPointF delta = wheelPixels(*event);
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
    // A notched wheel pulls a set distance a notch, as far as a few notches
    // should reach; smooth deltas follow the fingers.
    const bool notched = event->phase() == Qt::NoScrollPhase && event->pixelDelta().isNull();
    const qreal pull = notched ? event->angleDelta().y() / qreal(QWheelEvent::DefaultDeltasPerStep) *
                                     _style.wheelNotchPull / _style.friction
                               : delta.y();
    if (!pullBy(pull))
        return false;
    if (event->phase() == Qt::NoScrollPhase)
        _wheelPause.start(notched ? _style.notchedWheelPause : _style.wheelPause);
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
