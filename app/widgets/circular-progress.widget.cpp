/*
 * An indeterminate spinner. A looping QVariantAnimation runs t from 0 to 1 over each turn and
 * schedules a repaint on every change, and paintEvent works out the arc's start angle and length
 * from t. The animation starts in showEvent and stops in hideEvent, so a hidden spinner does not
 * keep ticking.
 */
#include "widgets/circular-progress.widget.h"

#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace app {

CircularProgress::CircularProgress(const QColor &color, QWidget *parent, const CircularProgressStyle &style)
    : QWidget(parent)
    , _color(color)
    , _style(style)
    , _spin(new QVariantAnimation(this))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    _spin->setStartValue(0.0);
    _spin->setEndValue(1.0);
    _spin->setDuration(int(style.turn.count()));
    // -1 repeats without end.
    _spin->setLoopCount(-1);
    connect(_spin, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

QSize CircularProgress::sizeHint() const
{
    const int side = int(std::ceil(_style.diameter));
    return QSize(side, side);
}

void CircularProgress::paintEvent(QPaintEvent *)
{
    const qreal t = _spin->currentValue().toReal();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(_color, _style.strokeWidth);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    const qreal inset = _style.strokeWidth / 2;
    QRectF circle(0, 0, _style.diameter, _style.diameter);
    circle.moveCenter(QRectF(rect()).center());
    // Insets by half the stroke so the pen stays inside the diameter, e.g. 36 with stroke 4 gives
    // a 32-wide circle centred in the widget.
    circle.adjust(inset, inset, -inset, -inset);
    // The arc grows and shrinks between a tenth and three quarters of a turn while it spins.
    const qreal sweep = 36 + 234 * (0.5 - 0.5 * std::cos(2 * M_PI * t));
    // Two full clockwise turns per loop, because Qt's angles grow counter-clockwise.
    const qreal start = -360 * t * 2;
    // drawArc takes sixteenths of a degree; a negative span runs clockwise from the start.
    painter.drawArc(circle, int(start * 16), int(-sweep * 16));
}

void CircularProgress::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    _spin->start();
}

void CircularProgress::hideEvent(QHideEvent *event)
{
    _spin->stop();
    QWidget::hideEvent(event);
}

} // namespace app
