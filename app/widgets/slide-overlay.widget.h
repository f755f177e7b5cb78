#pragma once

#include "widgets/animated-value.helper.h"

#include <QEasingCurve>
#include <QPointer>
#include <QWidget>

#include <chrono>

namespace app {

// How a full-screen overlay comes and goes.
struct SlideOverlayStyle
{
    std::chrono::milliseconds duration;
    QEasingCurve curve;
};

namespace styles {
// 300 ms along the ease-out curve (0, 0, 0.58, 1).
inline const SlideOverlayStyle slideOverlay{
    .duration = std::chrono::milliseconds(300),
    .curve = platform::ui::curves::cubic(0.0, 0.0, 0.58, 1.0),
};
} // namespace styles

// A full-screen overlay over its parent (it follows the parent's size) that
// slides in from one edge: at progress 1 it covers the parent, at 0 it lies a
// full width or height beyond that edge and is hidden, so it takes no input.
// Taps follow the moved position. The background is painted by the subclass.
// It keeps its place among its siblings: the parent stacks its overlays.
class SlideOverlay : public QWidget
{
    Q_OBJECT

public:
    enum class From { Left, Bottom };

    SlideOverlay(From from, bool open, QWidget *parent, const SlideOverlayStyle &style = styles::slideOverlay);
    ~SlideOverlay() override;

    // Slides in (forward) or out (reverse) from where it stands now.
    void slideIn(Motion motion = Motion::Animate);
    void slideOut(Motion motion = Motion::Animate);

    qreal progress() const { return _progress->value(); }
    AnimatedValue *slide() const { return _progress; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    From _from;
    SlideOverlayStyle _style;
    AnimatedValue *_progress;
};

} // namespace app
