#pragma once

#include "platform/ui/AnimatedValue.h"

#include <QEasingCurve>
#include <QObject>

#include <chrono>

namespace platform::ui {

struct PageMotion
{
    // A release faster than this (pixels per second) turns to the next or
    // previous page; slower, the nearer page wins.
    qreal flingVelocity;
    std::chrono::milliseconds settleDuration;
    QEasingCurve settleCurve;
};

namespace styles {
inline const PageMotion pageMotion{
    .flingVelocity = 400,
    .settleDuration = std::chrono::milliseconds(300),
    .settleCurve = QEasingCurve(QEasingCurve::OutCubic),
};
} // namespace styles

// The position of a horizontal pager, in pages (0 = first page fully shown).
// Drags move it with the pointer and stop hard at both ends (no pulling past
// the first or last page); a release snaps to a whole page. `pageChanged`
// reports the page nearest to the position whenever that changes, whether by
// a drag, a settle or `animateToPage`.
class PageController final : public QObject
{
    Q_OBJECT

public:
    explicit PageController(QObject *parent = nullptr);

    void setMotion(const PageMotion &motion) { _motion = motion; }
    void setPageCount(int count);
    int pageCount() const { return _count; }
    // Pixels per page; the pager widget keeps it current.
    void setPageWidth(qreal pixels) { _pageWidth = pixels; }

    qreal position() const { return _position->value(); }
    // The page nearest to the position.
    int page() const { return _page; }

    void animateToPage(int page, std::chrono::milliseconds duration, const QEasingCurve &curve);
    void jumpToPage(int page);

    // The gesture, in pixels (positive moves towards later pages).
    void beginDrag();
    void dragBy(qreal pixels);
    void endDrag(qreal velocity);
    bool isDragging() const { return _dragging; }

Q_SIGNALS:
    void positionChanged(qreal position);
    void pageChanged(int page);

private:
    qreal clampPosition(qreal position) const;

    PageMotion _motion = styles::pageMotion;
    AnimatedValue *_position;
    int _count = 0;
    int _page = 0;
    qreal _pageWidth = 0;
    qreal _dragStart = 0;
    bool _dragging = false;
};

} // namespace platform::ui
