#include "platform/ui/SwipePanePainter.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace platform::ui {

std::vector<SwipePanePainter::Placed> SwipePanePainter::layout(const QRectF &row, const SwipeActionPane &pane,
                                                               SwipeSide side, qreal offset, bool rightToLeft)
{
    std::vector<Placed> placed;
    const int count = int(pane.actions.size());
    if (count == 0 || offset == 0)
        return placed;
    const qreal width = row.width();
    const qreal exposed = std::min(std::abs(offset), qreal(1)) * width;
    const qreal extent = std::clamp(pane.extentRatio, qreal(0), qreal(1)) * width;
    int totalFlex = 0;
    for (const SwipeAction &action : pane.actions)
        totalFlex += std::max(1, action.flex);

    // Work along an axis running from the row's outer edge on this side (0)
    // inwards; `order[i]` is the action at the i-th slot from that edge.
    // Actions run from the start edge to the end edge, so the outermost is
    // the first of a start pane and the last of an end pane.
    const bool leftEdge = (side == SwipeSide::Start) != rightToLeft;
    std::vector<int> order(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        order[size_t(i)] = side == SwipeSide::Start ? i : count - 1 - i;
    std::vector<qreal> widths(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        widths[size_t(i)] = extent * std::max(1, pane.actions[size_t(order[size_t(i)])].flex) / totalFlex;

    std::vector<std::pair<qreal, qreal>> spans(static_cast<size_t>(count)); // [from, to) from the outer edge
    const qreal paneStart = exposed - extent;                               // scrolls in with the content
    if (exposed <= extent || extent >= width) {
        qreal at = paneStart;
        for (int i = 0; i < count; ++i) {
            spans[size_t(i)] = {at, at + widths[size_t(i)]};
            at += widths[size_t(i)];
        }
    } else {
        // Inverse drawer: inner actions ride on the content edge, the outer
        // one stretches from the row's edge and covers them as it grows.
        const qreal progress = (exposed - extent) / (width - extent);
        qreal at = exposed;
        for (int i = count - 1; i >= 1; --i) {
            spans[size_t(i)] = {at - widths[size_t(i)], at};
            at -= widths[size_t(i)];
        }
        const qreal innerWidth = extent - widths[0];
        spans[0] = {0, exposed - innerWidth * (1 - progress)};
    }

    // Inner actions first, the outer one on top.
    for (int i = count - 1; i >= 0; --i) {
        const auto [from, to] = spans[size_t(i)];
        const qreal visibleFrom = std::max<qreal>(from, 0);
        const qreal visibleTo = std::min(to, exposed);
        if (visibleTo <= visibleFrom)
            continue;
        QRectF rect;
        if (leftEdge)
            rect = QRectF(row.left() + from, row.top(), to - from, row.height());
        else
            rect = QRectF(row.right() - to, row.top(), to - from, row.height());
        placed.push_back({order[size_t(i)], rect});
    }
    return placed;
}

int SwipePanePainter::actionAt(const std::vector<Placed> &placed, const QPointF &point)
{
    for (auto it = placed.rbegin(); it != placed.rend(); ++it)
        if (it->rect.contains(point))
            return it->index;
    return -1;
}

QColor SwipePanePainter::defaultForeground(const QColor &background)
{
    // Relative luminance, as contrast rules measure it.
    auto linear = [](qreal c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const QColor rgb = background.toRgb();
    const qreal luminance = 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
    return luminance > 0.5 ? QColor(Qt::black) : QColor(Qt::white);
}

void SwipePanePainter::paint(QPainter &painter, const SwipeActionPane &pane, const std::vector<Placed> &placed,
                             const SwipeRowStyle &style)
{
    QFont font = painter.font();
    font.setPixelSize(int(style.labelPixelSize));
    const QFontMetricsF metrics(font);
    for (const Placed &item : placed) {
        const SwipeAction &action = pane.actions[size_t(item.index)];
        painter.fillRect(item.rect, action.background);
        const QColor foreground = action.foreground.value_or(defaultForeground(action.background));
        const qreal padding = action.horizontalPadding.value_or(style.horizontalPadding);
        const QRectF inner = item.rect.adjusted(padding, 0, -padding, 0);
        if (inner.width() <= 0)
            continue;
        painter.save();
        painter.setClipRect(item.rect);
        const bool hasIcon = bool(action.icon);
        const bool hasLabel = !action.label.isEmpty();
        const qreal labelHeight = hasLabel ? metrics.height() : 0;
        const qreal total =
            (hasIcon ? style.iconSize : 0) + (hasIcon && hasLabel ? style.iconLabelGap : 0) + labelHeight;
        qreal y = inner.center().y() - total / 2;
        if (hasIcon) {
            action.icon(painter, QRectF(inner.center().x() - style.iconSize / 2, y, style.iconSize, style.iconSize),
                        foreground);
            y += style.iconSize + (hasLabel ? style.iconLabelGap : 0);
        }
        if (hasLabel) {
            painter.setFont(font);
            painter.setPen(foreground);
            const QString text = metrics.elidedText(action.label, Qt::ElideRight, inner.width());
            painter.drawText(QRectF(inner.left(), y, inner.width(), labelHeight), Qt::AlignCenter, text);
        }
        painter.restore();
    }
}

} // namespace platform::ui
