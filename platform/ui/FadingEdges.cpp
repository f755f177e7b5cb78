/*
 * Keeps an overlay widget above a scroll area's viewport and paints ramps from the background
 * colour to clear at each end beyond which more content lies. refresh() reads the vertical scroll
 * bar to decide which ends fade and moves the overlay over the viewport. It runs on scroll value
 * and range changes, on the viewport's move, resize, show and hide, and on a fraction change. The
 * overlay reads colour, fraction and end flags from its FadingEdges at each paint, and the colour
 * animation repaints it.
 */
#include "platform/ui/FadingEdges.h"

#include "platform/ui/AnimatedColor.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <chrono>

namespace platform::ui {

namespace {
// How long an animated setBackground takes.
constexpr std::chrono::milliseconds colorDuration{200};
} // namespace

// Lies over the viewport and paints the two ramps; takes no input.
class FadingEdges::Overlay final : public QWidget
{
public:
    Overlay(FadingEdges *edges, QWidget *parent)
        : QWidget(parent)
        , _edges(edges)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QColor solid = _edges->background();
        QColor clear = solid;
        clear.setAlpha(0);
        // Ramp height in pixels: a 300 px tall overlay at the default fraction 0.1 gets 30 px
        // ramps. The fraction never exceeds 0.5, so the two ramps cannot overlap.
        const qreal band = height() * _edges->_fraction;
        QPainter painter(this);
        if (_edges->_top) {
            QLinearGradient ramp(0, 0, 0, band);
            ramp.setColorAt(0, solid);
            ramp.setColorAt(1, clear);
            painter.fillRect(QRectF(0, 0, width(), band), ramp);
        }
        if (_edges->_bottom) {
            QLinearGradient ramp(0, height() - band, 0, height());
            ramp.setColorAt(0, clear);
            ramp.setColorAt(1, solid);
            painter.fillRect(QRectF(0, height() - band, width(), band), ramp);
        }
    }

private:
    FadingEdges *_edges;
};

FadingEdges::FadingEdges(QAbstractScrollArea *area, const QColor &background, qreal fraction)
    : QObject(area)
    , _area(area)
    , _overlay(new Overlay(this, area))
    , _color(new AnimatedColor(background, this))
    , _fraction(std::clamp(fraction, qreal(0), qreal(0.5)))
{
    // The viewport is filtered, not the area, because the overlay must follow the viewport's own
    // geometry inside the area.
    area->viewport()->installEventFilter(this);
    QScrollBar *bar = area->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &FadingEdges::refresh);
    connect(bar, &QScrollBar::rangeChanged, this, &FadingEdges::refresh);
    connect(_color, &AnimatedColor::colorChanged, _overlay, qOverload<>(&QWidget::update));
    // Sets the end flags and places the overlay before the first scroll or resize.
    refresh();
}

// Usually torn down with its area (event filters go with their object).
FadingEdges::~FadingEdges() = default;

void FadingEdges::setBackground(const QColor &color, Motion motion)
{
    _color->moveTo(color, motion, colorDuration, QEasingCurve(QEasingCurve::Linear));
}

QColor FadingEdges::background() const
{
    return _color->color();
}

void FadingEdges::setFraction(qreal fraction)
{
    _fraction = std::clamp(fraction, qreal(0), qreal(0.5));
    refresh();
}

bool FadingEdges::eventFilter(QObject *, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        refresh();
        break;
    default:
        break;
    }
    return false;
}

void FadingEdges::refresh()
{
    // Signals and viewport events can still arrive while the area is being torn down; area() gives
    // null then.
    if (!area())
        return;
    const QScrollBar *bar = area()->verticalScrollBar();
    // At the minimum nothing lies above: a range of 0..500 at value 0 fades only the bottom, and
    // at 500 only the top.
    _top = bar->value() > bar->minimum();
    _bottom = bar->value() < bar->maximum();
    QWidget *viewport = area()->viewport();
    // The overlay and the viewport are both children of the area, so the viewport's geometry
    // places the overlay exactly over it.
    _overlay->setGeometry(viewport->geometry());
    // Shown only when the viewport is, when at least one end fades and when the ramps have height.
    _overlay->setVisible(viewport->isVisibleTo(_area) && (_top || _bottom) && _fraction > 0);
    // Raised on each refresh so the viewport, its sibling, cannot end up stacked above it.
    _overlay->raise();
    _overlay->update();
}

QAbstractScrollArea *FadingEdges::area() const
{
    return qobject_cast<QAbstractScrollArea *>(_area.data());
}

} // namespace platform::ui
