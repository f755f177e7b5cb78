/*
 * Draws a thin rounded thumb over the right edge of a scrolling region, shows it briefly after
 * each scroll and fades it out with one keyed animation. Scroll state is three numbers: offset,
 * content length and visible length. Either setPosition supplies them, or, for a scroll area,
 * followArea reads them from its vertical scroll bar on value, range and resize changes. thumbRect
 * maps them to a rectangle inside the widget. flash restarts the fade at full opacity, and the
 * animation's value then drives _opacity, visibility and repaints.
 */
#include "platform/ui/ScrollIndicator.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace platform::ui {

ScrollIndicator::ScrollIndicator(QWidget *parent, const ScrollIndicatorStyle &style)
    : QWidget(parent)
    , _style(style)
    , _fade(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    // Fully shown for the hold, then fading: one animation, so tests drive both.
    const qreal total = qreal((_style.holdDuration + _style.fadeDuration).count());
    _fade->setDuration(int(total));
    _fade->setKeyValueAt(0, 1.0);
    // The middle key sits at hold/(hold+fade). With the default 600 and 300 ms that is 0.667, so
    // opacity stays 1 for 600 ms and then falls to 0 over 300 ms. A zero total puts the key at 0
    // instead of dividing by zero.
    _fade->setKeyValueAt(total > 0 ? qreal(_style.holdDuration.count()) / total : 0, 1.0);
    _fade->setKeyValueAt(1, 0.0);
    connect(_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        _opacity = value.toReal();
        // Hides the widget once the value reaches 0, so a transparent indicator is not left over
        // the content; any positive value keeps it shown.
        setVisible(_opacity > 0);
        update();
    });
    connect(_fade, &QVariantAnimation::finished, this, [this] {
        _opacity = 0;
        hide();
    });
    hide();
}

// Delegates to the widget constructor with the area as parent, so the indicator is a child of the
// area itself.
ScrollIndicator::ScrollIndicator(QAbstractScrollArea *area, const ScrollIndicatorStyle &style)
    : ScrollIndicator(static_cast<QWidget *>(area), style)
{
    _area = area;
    // The area's own bar stays in use for scrolling state, which the connections below read; it is
    // only no longer displayed.
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->installEventFilter(this);
    QScrollBar *bar = area->verticalScrollBar();
    // A value change is a scroll, so it also flashes; a range change below only refits the thumb
    // without showing it.
    connect(bar, &QScrollBar::valueChanged, this, [this] {
        followArea();
        flash();
    });
    connect(bar, &QScrollBar::rangeChanged, this, [this] { followArea(); });
    followArea();
}

ScrollIndicator::~ScrollIndicator() = default;

void ScrollIndicator::setTrack(const QRect &track)
{
    // The widget is only as wide as the thumb plus its gap, rounded up: 3 + 2 gives 5 pixels,
    // aligned to the track's right edge.
    const int width = int(std::ceil(_style.thickness + _style.edgeGap));
    // A QRect's right() is its last column, so right() + 1 is the first column past it.
    setGeometry(track.right() + 1 - width, track.top(), width, track.height());
}

void ScrollIndicator::setPosition(qreal offset, qreal content, qreal visible, bool scrolled)
{
    _offset = offset;
    _content = content;
    _visible = visible;
    if (scrolled)
        flash();
    else
        update();
}

QRectF ScrollIndicator::thumbRect() const
{
    // Content that fits, or non-positive lengths, give an empty rect, and paintEvent then draws
    // nothing.
    if (_content <= _visible || _content <= 0 || _visible <= 0)
        return {};
    const qreal track = height() - 2 * _style.edgeGap;
    // Length is the visible share of the track, but no shorter than minimumLength unless the track
    // itself is shorter. Example: track 200, visible 100, content 2000 gives 10, raised to 24.
    const qreal length = std::clamp(track * _visible / _content, std::min(_style.minimumLength, track), track);
    const qreal travel = track - length;
    // Share of the scroll done, 0 at the top and 1 at the bottom; with length 24 on a 200 track
    // the thumb travels 176 pixels.
    const qreal share = std::clamp(_offset / (_content - _visible), 0.0, 1.0);
    return QRectF(width() - _style.edgeGap - _style.thickness, _style.edgeGap + travel * share, _style.thickness,
                  length);
}

void ScrollIndicator::flash()
{
    if (_content <= _visible)
        return; // nothing to scroll: nothing to show
    _opacity = 1;
    // Stopping first restarts from time 0, so repeated scrolls keep the thumb fully shown for a
    // whole hold after the last one.
    _fade->stop();
    _fade->start();
    show();
    // Keeps the indicator above sibling widgets added after it.
    raise();
    update();
}

QAbstractScrollArea *ScrollIndicator::area() const
{
    // For the parent-widget constructor _area stays null, so this returns null and followArea does
    // nothing.
    return qobject_cast<QAbstractScrollArea *>(_area.data());
}

void ScrollIndicator::followArea()
{
    QAbstractScrollArea *scrollArea = area();
    if (!scrollArea)
        return;
    const QScrollBar *bar = scrollArea->verticalScrollBar();
    setTrack(scrollArea->contentsRect());
    // Values are made zero-based. Content is the scroll range plus one page: minimum 0, maximum
    // 900 and pageStep 100 give content 1000 and visible 100.
    _offset = bar->value() - bar->minimum();
    _visible = bar->pageStep();
    _content = bar->maximum() - bar->minimum() + bar->pageStep();
    update();
}

bool ScrollIndicator::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _area.data() && event->type() == QEvent::Resize)
        followArea();
    // Returning false lets the area handle its own resize as usual.
    return false;
}

void ScrollIndicator::paintEvent(QPaintEvent *)
{
    const QRectF thumb = thumbRect();
    if (_opacity <= 0 || thumb.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(_opacity);
    painter.setPen(Qt::NoPen);
    painter.setBrush(_style.color);
    // A corner radius of half the thickness rounds the thumb's ends fully.
    painter.drawRoundedRect(thumb, _style.thickness / 2, _style.thickness / 2);
}

} // namespace platform::ui
