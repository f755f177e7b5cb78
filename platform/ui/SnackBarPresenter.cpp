/*
 * Keeps a queue of snack bars and shows one at a time in a child widget at the foot of the host.
 * `_shown` animates from 0 to 1 and back, and each of its steps calls `place()` to move the view.
 * Once it settles at 1, `_display` times the bar, and when that timer finishes the bar is closed.
 * `close()` animates `_shown` back to 0, and settling there calls `next()`, which reports the old
 * bar and brings on the queued one. The view forwards drags to `dragged()`/`dragEnded()`, and a
 * host resize also re-places the bar.
 */
#include "platform/ui/SnackBarPresenter.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace platform::ui {

// Paints the current bar; a drag on it moves it down and may dismiss it.
class SnackBarPresenter::View final : public QWidget
{
public:
    View(SnackBarPresenter *presenter, QWidget *host)
        : QWidget(host)
        , _presenter(presenter)
    {
        // `paintEvent` fills the whole rect itself, so no background is painted first.
        setAttribute(Qt::WA_NoSystemBackground);
        hide();
    }

    // Wraps the text in the width minus both paddings (at least 1 px), then adds both vertical
    // paddings and never goes below `minimumHeight`; with the default style a 17 px line gives 17
    // + 28 = 45, so 48.
    int heightFor(int width) const
    {
        const SnackBarStyle &style = _presenter->_style;
        const QFontMetricsF metrics(textFont());
        const qreal textWidth = std::max<qreal>(1, width - 2 * style.horizontalPadding);
        // The 1e6-high box leaves only the width to limit the wrapping.
        const QRectF text = metrics.boundingRect(QRectF(0, 0, textWidth, 1e6), Qt::TextWordWrap, _text);
        return int(std::ceil(std::max(style.minimumHeight, text.height() + 2 * style.verticalPadding)));
    }

    void setBar(const QString &text, const QColor &background)
    {
        _text = text;
        _background = background;
        update();
    }

protected:
    QFont textFont() const
    {
        QFont f = font();
        f.setPixelSize(_presenter->_style.pixelSize);
        return f;
    }

    void paintEvent(QPaintEvent *) override
    {
        const SnackBarStyle &style = _presenter->_style;
        QPainter painter(this);
        painter.fillRect(rect(), _background);
        painter.setFont(textFont());
        painter.setPen(style.textColor);
        painter.drawText(QRectF(rect()).adjusted(style.horizontalPadding, style.verticalPadding,
                                                 -style.horizontalPadding, -style.verticalPadding),
                         Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, _text);
    }

    // A press only records the start and resets the tracker; a drag begins once the move threshold
    // is passed.
    void mousePressEvent(QMouseEvent *event) override
    {
        _pressY = event->globalPosition().y();
        _velocity.reset();
        _velocity.add(event->globalPosition(), event->timestamp());
        _dragging = false;
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        _velocity.add(event->globalPosition(), event->timestamp());
        const qreal dy = event->globalPosition().y() - _pressY;
        // Moves shorter than the drag distance count as a tap, so the bar does not jitter. Once
        // dragging has started, every move counts, and upward moves clamp to 0 so the bar never
        // rises above its shown place.
        if (!_dragging && std::abs(dy) < QApplication::startDragDistance())
            return;
        _dragging = true;
        _presenter->dragged(std::max<qreal>(0, dy));
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        _velocity.add(event->globalPosition(), event->timestamp());
        // A release without a drag does nothing; the y velocity is positive downwards.
        if (std::exchange(_dragging, false))
            _presenter->dragEnded(_velocity.velocity().y());
    }

private:
    SnackBarPresenter *_presenter;
    QString _text;
    QColor _background;
    qreal _pressY = 0;
    bool _dragging = false;
    VelocityTracker _velocity;
};

SnackBarPresenter::SnackBarPresenter(QWidget *host)
    : QObject(host)
    , _host(host)
    , _view(new View(this, host))
    , _shown(new AnimatedValue(0, this))
    , _display(new QVariantAnimation(this))
{
    // `_display` serves only as a timer: its value is unused, and `next()` sets its duration for
    // each bar.
    _display->setStartValue(0.0);
    _display->setEndValue(1.0);
    // Host resizes must re-place the bar, since its width and top follow the host.
    host->installEventFilter(this);
    connect(_shown, &AnimatedValue::valueChanged, this, [this] { place(); });
    // At 1 the timer starts only for a bar that is not closing; at 0 only a closing bar moves the
    // queue on.
    connect(_shown, &AnimatedValue::settled, this, [this](qreal value) {
        if (value >= 1 && _current && !_closing)
            _display->start(); // the bar's time counts once it is fully in
        else if (value <= 0 && _closing)
            next();
    });
    // The timer running out is the Timeout close; `close()` ignores it if the bar is already
    // closing.
    connect(_display, &QVariantAnimation::finished, this, [this] { close(SnackBarClosedReason::Timeout); });
}

// The animations are children and die after this body runs; disconnecting first keeps their
// signals from reaching the lambdas once teardown has begun.
SnackBarPresenter::~SnackBarPresenter()
{
    _shown->disconnect(this);
    _display->disconnect(this);
}

void SnackBarPresenter::setStyle(const SnackBarStyle &style)
{
    _style = style;
    place();
}

QWidget *SnackBarPresenter::view() const
{
    return _view;
}

// A bar shown while another is on screen waits in the queue until that one has left.
void SnackBarPresenter::show(SnackBar bar)
{
    _queue.push_back(std::move(bar));
    if (!_current)
        next();
}

void SnackBarPresenter::hideCurrent()
{
    close(SnackBarClosedReason::Hide);
}

void SnackBarPresenter::close(SnackBarClosedReason reason)
{
    // The first reason wins: a Timeout arriving after a Swipe changes nothing, and a second
    // `hideCurrent()` is ignored.
    if (!_current || _closing)
        return;
    _closing = reason;
    _display->stop();
    _shown->moveTo(0, Motion::Animate, _style.exitDuration, _style.curve);
}

// Runs from `show()` with no bar current, or after a closing bar has settled at 0.
void SnackBarPresenter::next()
{
    if (_current) {
        // The bar has left: report it, then bring on the next.
        SnackBar finished = std::move(*_current);
        const SnackBarClosedReason reason = _closing.value_or(SnackBarClosedReason::Hide);
        // State is cleared before the callback, so a `show()` from inside it finds no current bar
        // and starts its own bar; the check after `closed` sees that.
        _current.reset();
        _closing.reset();
        _dragOffset = 0;
        _view->hide();
        // The callback or a slot may delete the presenter; the guard stops any member access after
        // that.
        QPointer<SnackBarPresenter> self(this);
        if (finished.onClosed)
            finished.onClosed();
        if (!self)
            return;
        Q_EMIT closed(reason);
        if (!self || _current)
            return; // a callback showed one already
    }
    if (_queue.empty())
        return;
    _current = std::move(_queue.front());
    _queue.pop_front();
    // Durations of zero or less still give the timer 1 ms.
    _display->setDuration(int(std::max<qint64>(1, _current->duration.count())));
    _view->setBar(_current->text, _current->background);
    _view->show();
    _view->raise();
    // The new bar starts fully below the edge, whatever value `_shown` was left at.
    _shown->jumpTo(0);
    place();
    _shown->moveTo(1, Motion::Animate, _style.enterDuration, _style.curve);
}

// top = host height − bar height × shown + drag offset: a 600 px host with a 48 px bar gives 576
// at shown 0.5, 552 at 1, and 572 at 1 while dragged 20 px down.
void SnackBarPresenter::place()
{
    if (!_host || !_current)
        return;
    const int width = _host->width();
    const int height = _view->heightFor(width);
    const qreal top = _host->height() - height * _shown->value() + _dragOffset;
    _view->setGeometry(0, int(std::round(top)), width, height);
}

// A held bar does not time out; drags are ignored once closing has begun.
void SnackBarPresenter::dragged(qreal dy)
{
    if (!_current || _closing)
        return;
    _display->pause();
    _dragOffset = dy;
    place();
}

void SnackBarPresenter::dragEnded(qreal velocity)
{
    if (!_current || _closing)
        return;
    const qreal height = _view->height();
    // Dismisses after dragging down at least threshold × height (0.5 × 48 = 24 px by default) or
    // on a fast downward release; upward velocities are negative and never count as a fling.
    if (_dragOffset >= height * _style.dismissThreshold || velocity >= _style.flingVelocity) {
        close(SnackBarClosedReason::Swipe);
        return;
    }
    // Otherwise the bar snaps straight back, with no animation.
    _dragOffset = 0;
    place();
    // Only a paused timer resumes; a timer that was never started is left to the settle handler.
    if (_display->state() == QAbstractAnimation::Paused)
        _display->resume();
}

bool SnackBarPresenter::eventFilter(QObject *watched, QEvent *event)
{
    // Returning false lets the host still handle every event.
    if (watched == _host && event->type() == QEvent::Resize)
        place();
    return false;
}

} // namespace platform::ui
