/*
 * Places a widget the size of its parent according to an animated progress from 0 to 1. The
 * constructor starts that value at 0 or 1, slideIn and slideOut animate it, and each change of the
 * value or resize of the parent runs place again. The offset is the part still away times the
 * parent's width (from the left) or height (from the bottom), and the widget is hidden at exactly
 * 0.
 */
#include "widgets/slide-overlay.widget.h"

#include <QEvent>

#include <cmath>

namespace app {

SlideOverlay::SlideOverlay(From from, bool open, QWidget *parent, const SlideOverlayStyle &style)
    : QWidget(parent)
    , _from(from)
    , _style(style)
    , _progress(new AnimatedValue(open ? 1.0 : 0.0, this))
{
    setAttribute(Qt::WA_StyledBackground, false);
    // Each animation step moves the widget; the call to place at the end of the constructor sets
    // the starting position before any step arrives.
    connect(_progress, &AnimatedValue::valueChanged, this, [this] { place(); });
    // Only the parent given here is watched, so its resize events are what keep the overlay its
    // size.
    if (parent)
        parent->installEventFilter(this);
    place();
}

SlideOverlay::~SlideOverlay() = default;

void SlideOverlay::slideIn(Motion motion)
{
    _progress->moveTo(1.0, motion, _style.duration, _style.curve);
}

void SlideOverlay::slideOut(Motion motion)
{
    _progress->moveTo(0.0, motion, _style.duration, _style.curve);
}

bool SlideOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

void SlideOverlay::place()
{
    QWidget *host = parentWidget();
    if (!host)
        return;
    const QSize size = host->size();
    // Example: from the left at progress 0.25 over a 400-wide parent, away is 0.75, the offset is
    // -300, and the overlay's rightmost 100 pixels show along the parent's left edge.
    const qreal away = 1.0 - _progress->value();
    QPoint offset;
    switch (_from) {
    case From::Left:
        offset = QPoint(-int(std::lround(away * size.width())), 0);
        break;
    case From::Bottom:
        offset = QPoint(0, int(std::lround(away * size.height())));
        break;
    }
    setGeometry(QRect(offset, size));
    // Out of sight it must not catch taps meant for what lies below. The parent
    // decides the stacking: overlays that raised themselves here swapped places
    // on every resize.
    setVisible(_progress->value() > 0.0);
}

} // namespace app
