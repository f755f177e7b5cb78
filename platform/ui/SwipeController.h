#pragma once

#include "platform/ui/AnimatedValue.h"
#include "platform/ui/SwipeActionPane.h"

#include <QObject>
#include <QString>

namespace platform::ui {

class SwipeGroup;

// The swipe state of one row, kept by key in its group while the row is away
// from rest, so the widget (or painted line) that shows the row can come and
// go. `offset()` runs from -1 to 1 in row widths: positive moves the content
// towards the end edge and reveals the start pane.
class SwipeController final : public QObject
{
    Q_OBJECT

public:
    enum class Phase {
        Idle, // at rest or settling open or closed
        Dragging,
        Dismissing, // sliding out
        Collapsing,
        Dismissed, // gone; stays so until the group forgets the key
    };

    SwipeController(SwipeGroup *group, QString key, SwipeRowConfig config, const SwipeRowStyle &style);

    const QString &key() const { return _key; }
    const SwipeRowConfig &config() const { return _config; }
    void setConfig(SwipeRowConfig config) { _config = std::move(config); }

    qreal offset() const { return _offset->value(); }
    // 1 normally; falls to 0 while the row collapses after a dismissal.
    qreal heightFactor() const { return _height->value(); }
    Phase phase() const { return _phase; }
    bool isDismissed() const
    {
        return _phase == Phase::Dismissing || _phase == Phase::Collapsing || _phase == Phase::Dismissed;
    }
    // The side whose pane shows, if any.
    std::optional<SwipeSide> revealedSide() const;
    bool isAtRest() const;

    void open(SwipeSide side, Motion motion = Motion::Animate);
    void close(Motion motion = Motion::Animate);
    // Slides the row out towards `side`'s far edge, collapses it over
    // `collapse`, then runs `onDismissed` (if any) and reports `dismissed`.
    void dismiss(SwipeSide side, std::chrono::milliseconds collapse, std::function<void()> onDismissed = {});

    // The gesture, in pixels along the start-to-end axis, for a row `width` wide.
    bool beginDrag(qreal width);
    void dragBy(qreal pixels);
    void endDrag(qreal velocity);
    bool isDragging() const { return _phase == Phase::Dragging; }

Q_SIGNALS:
    void changed();
    void dismissed();

private:
    void settleTo(qreal target, qreal speed);
    void startCollapse(std::chrono::milliseconds duration);
    qreal limit(SwipeSide side) const;

    SwipeGroup *_group;
    QString _key;
    SwipeRowConfig _config;
    SwipeRowStyle _style;
    AnimatedValue *_offset;
    AnimatedValue *_height;
    Phase _phase = Phase::Idle;
    qreal _width = 0;
    std::chrono::milliseconds _collapse{0};
    std::function<void()> _onDismissed;
};

} // namespace platform::ui
