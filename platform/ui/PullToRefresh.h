#pragma once

#include "platform/brand/BrandColors.h"
#include "platform/ui/AnimatedValue.h"

#include <QColor>
#include <QEasingCurve>
#include <QPointer>
#include <QWidget>

#include <chrono>

class QAbstractScrollArea;
class QVariantAnimation;

namespace platform::ui {

class EdgeOverscroll;

// The refresh spinner's look and feel.
struct PullToRefreshStyle
{
    QColor color;      // the spinner's arc
    QColor background; // the disc it turns on
    qreal diameter;
    qreal strokeWidth;
    qreal elevation;                           // the disc's shadow
    qreal displacement;                        // where the disc rests while refreshing, below the top edge
    qreal triggerDistance;                     // how far the content must be pulled past its top
    std::chrono::milliseconds settleDuration;  // to its resting place, or back out
    std::chrono::milliseconds dismissDuration; // shrinking away once done
    std::chrono::milliseconds turnDuration;    // one turn while refreshing
    QEasingCurve curve;
};

namespace styles {
inline const PullToRefreshStyle pullToRefresh{
    .color = QColor(platform::brand::blue),
    .background = QColor(0xFFFFFFFF),
    .diameter = 40,
    .strokeWidth = 2.5,
    .elevation = 2,
    .displacement = 40,
    .triggerDistance = 80,
    .settleDuration = std::chrono::milliseconds(200),
    .dismissDuration = std::chrono::milliseconds(200),
    .turnDuration = std::chrono::milliseconds(1000),
    .curve = QEasingCurve(QEasingCurve::OutCubic),
};
} // namespace styles

// Pull to refresh on a scroll area: pulling the content down past its top
// (through its EdgeOverscroll) brings a spinner disc down with it; released
// past the trigger distance, the disc settles below the top edge and spins,
// and `refreshRequested` is reported until `finishRefresh` dismisses it.
// The controller owns the state and motion; the disc is a child of the area
// that only paints from them.
class PullToRefresh final : public QObject
{
    Q_OBJECT

public:
    enum class Phase { Idle, Pulling, Armed, Refreshing, Dismissing };

    // Uses the area's EdgeOverscroll, making one (top end on) if it has none.
    explicit PullToRefresh(QAbstractScrollArea *area, EdgeOverscroll *overscroll = nullptr);

    void setStyle(const PullToRefreshStyle &style);
    const PullToRefreshStyle &style() const { return _style; }

    Phase phase() const { return _phase; }
    // The disc's top edge below the area's top (negative: still hidden above it).
    qreal discTop() const { return _top->value(); }
    // 0..1: how much of the trigger distance is pulled; the arc grows with it.
    qreal pullProgress() const { return _progress; }
    qreal scale() const { return _scale->value(); }
    qreal turn() const;

    // The refresh is over: the disc shrinks away.
    void finishRefresh();

    QWidget *indicator() const;

Q_SIGNALS:
    void refreshRequested();
    void changed();

private:
    class Indicator;

    void pulled(qreal overscroll);
    void released(qreal overscroll);
    void setPhase(Phase phase);
    void place();

    // Held as a widget: while the area is torn down it is no scroll area any
    // more, and area() then answers none.
    QAbstractScrollArea *area() const;
    QPointer<QWidget> _area;
    EdgeOverscroll *_overscroll;
    PullToRefreshStyle _style = styles::pullToRefresh;
    Phase _phase = Phase::Idle;
    qreal _progress = 0;
    AnimatedValue *_top;
    AnimatedValue *_scale;
    QVariantAnimation *_spin;
    Indicator *_indicator;
};

} // namespace platform::ui
