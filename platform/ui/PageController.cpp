/*
 * Holds the pager position in an AnimatedValue and derives the nearest page from every change it
 * reports. A drag moves the position by pixels divided by the page width, clamped to the page
 * range. endDrag picks a target from the release speed or the nearest page and animates there,
 * taking longer the further it has to go. Programmatic moves are ignored while a drag is under
 * way.
 */
#include "platform/ui/PageController.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

PageController::PageController(QObject *parent)
    : QObject(parent)
    , _position(new AnimatedValue(0, this))
{
    connect(_position, &AnimatedValue::valueChanged, this, [this](qreal value) {
        Q_EMIT positionChanged(value);
        // Rounds halves away from zero: 1.5 counts as page 2, so the page switches at the halfway
        // point.
        const int nearest = int(std::lround(value));
        if (nearest != _page) {
            _page = nearest;
            Q_EMIT pageChanged(_page);
        }
    });
}

void PageController::setPageCount(int count)
{
    _count = std::max(0, count);
    // A smaller count pulls the position back into range; a count of 0 clamps it to 0.
    if (position() != clampPosition(position()))
        _position->jumpTo(clampPosition(position()));
}

qreal PageController::clampPosition(qreal position) const
{
    return std::clamp(position, qreal(0), qreal(std::max(0, _count - 1)));
}

void PageController::animateToPage(int page, std::chrono::milliseconds duration, const QEasingCurve &curve)
{
    if (_dragging)
        return;
    _position->moveTo(clampPosition(page), Motion::Animate, duration, curve);
}

void PageController::jumpToPage(int page)
{
    if (_dragging)
        return;
    _position->jumpTo(clampPosition(page));
}

void PageController::beginDrag()
{
    // Jumping to the current value stops a running settle, so the drag starts where the content
    // is.
    _position->jumpTo(position());
    _dragStart = position();
    _dragging = true;
}

void PageController::dragBy(qreal pixels)
{
    // With a width of 0 pixels cannot be turned into pages, so the step is dropped.
    if (!_dragging || _pageWidth <= 0)
        return;
    _position->jumpTo(clampPosition(position() + pixels / _pageWidth));
}

void PageController::endDrag(qreal velocity)
{
    if (!_dragging)
        return;
    _dragging = false;
    const qreal at = position();
    int target;
    if (std::abs(velocity) >= _motion.flingVelocity)
        // A fling turns one page from where the drag started, in its direction.
        target = velocity > 0 ? int(std::floor(_dragStart)) + 1 : int(std::ceil(_dragStart)) - 1;
    else
        target = int(std::lround(at));
    target = int(clampPosition(target));
    const qreal distance = std::abs(target - at);
    const auto duration = std::chrono::milliseconds(
        std::max<qint64>(1, std::llround(_motion.settleDuration.count() * std::min<qreal>(1, distance * 2))));
    _position->moveTo(target, Motion::Animate, duration, _motion.settleCurve);
}

} // namespace platform::ui
