#pragma once

#include "platform/ui/AnimatedValue.h"

#include <QColor>
#include <QObject>
#include <QPointer>

class QAbstractScrollArea;

namespace platform::ui {

class AnimatedColor;

// Fades a scroll area's content out towards its top and bottom edges: over a
// share of the visible height at each end (a tenth unless told otherwise),
// and only at an end beyond which more content lies. The fade is a ramp of
// the colour behind the content (the page's background) laid over the
// viewport's ends, so scrolling costs no offscreen pass; works on any scroll
// area (a scroll view, a list view).
class FadingEdges final : public QObject
{
    Q_OBJECT

public:
    FadingEdges(QAbstractScrollArea *area, const QColor &background, qreal fraction = 0.1);
    ~FadingEdges() override;

    // The colour the content fades into; follows a theme change.
    void setBackground(const QColor &color, Motion motion = Motion::Animate);
    QColor background() const;
    void setFraction(qreal fraction);
    qreal fraction() const { return _fraction; }

    bool isTopFading() const { return _top; }
    bool isBottomFading() const { return _bottom; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Overlay;

    void refresh();

    // Held as a widget: while the area is torn down it is no scroll area any
    // more, and area() then answers none.
    QAbstractScrollArea *area() const;
    QPointer<QWidget> _area;
    Overlay *_overlay;
    AnimatedColor *_color;
    qreal _fraction;
    bool _top = false;
    bool _bottom = false;
};

} // namespace platform::ui
