#pragma once

#include <QColor>
#include <QEasingCurve>
#include <QRectF>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

class QPainter;

namespace platform::ui {

// Draws an action's icon centred in the box, in the given colour.
using SwipeIconPainter = std::function<void(QPainter &, const QRectF &box, const QColor &color)>;

// One button of an action pane.
struct SwipeAction
{
    QString label{};
    SwipeIconPainter icon{}; // none: the label alone
    QColor background{};
    std::optional<QColor> foreground{}; // none: white or black, whichever reads on the background
    int flex = 1;
    std::optional<qreal> horizontalPadding{}; // none: the style's
    bool closesOnTap = true;
    std::function<void()> onTap{};
};

// Dragging a pane past `threshold` of the row's width dismisses the row: it
// slides out (`dismissDuration`), then its height collapses
// (`collapseDuration`), then `onDismissed` runs, once.
struct SwipeDismissal
{
    qreal threshold = 0.75;
    std::chrono::milliseconds dismissDuration{300};
    std::chrono::milliseconds collapseDuration{300};
    std::function<void()> onDismissed{};
};

// The actions revealed on one side of a row.
struct SwipeActionPane
{
    qreal extentRatio = 0.4; // share of the row's width when open
    std::vector<SwipeAction> actions{};
    std::optional<SwipeDismissal> dismissal{};
};

// Which pane: the start pane lies at the start edge (left in left-to-right
// text) and is revealed by swiping towards the end.
enum class SwipeSide { Start, End };

struct SwipeRowConfig
{
    std::optional<SwipeActionPane> startPane{};
    std::optional<SwipeActionPane> endPane{};
    bool enabled = true;
    bool closeOnScroll = true;

    const std::optional<SwipeActionPane> &pane(SwipeSide side) const
    {
        return side == SwipeSide::Start ? startPane : endPane;
    }
};

// How swipe rows move and look.
struct SwipeRowStyle
{
    // A release faster than this (pixels per second) opens or closes by its
    // direction; slower, the pane opens when more than half of it shows.
    qreal flingVelocity;
    std::chrono::milliseconds settleDuration; // open or close over a whole pane
    std::chrono::milliseconds minimumSettleDuration;
    QEasingCurve settleCurve;
    QEasingCurve dismissCurve;
    QEasingCurve collapseCurve;
    qreal iconSize;
    qreal iconLabelGap;
    qreal horizontalPadding;
    qreal labelPixelSize;
};

namespace styles {
inline const SwipeRowStyle swipeRow{
    .flingVelocity = 400,
    .settleDuration = std::chrono::milliseconds(250),
    .minimumSettleDuration = std::chrono::milliseconds(100),
    .settleCurve = QEasingCurve(QEasingCurve::OutCubic),
    .dismissCurve = QEasingCurve(QEasingCurve::OutCubic),
    .collapseCurve = QEasingCurve(QEasingCurve::InOutCubic),
    .iconSize = 24,
    .iconLabelGap = 4,
    .horizontalPadding = 0,
    .labelPixelSize = 14,
};
} // namespace styles

} // namespace platform::ui
