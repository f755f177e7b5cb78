/*
 * Provides the shared default style, builds its fonts from the platform's system and symbol fonts,
 * and computes the rectangles the views paint into. DeviceLayout stacks the name card above the
 * ring in a column. Only in the medium family does it put a two-by-two tile grid to the column's
 * right. NoDeviceLayout only insets a card and its content. Heights come from font metrics, so the
 * layout follows whatever fonts the style returns.
 */
#include "widget/views/WidgetLayout.h"

#include "platform/widgetkit/host/SystemSymbols.h"

#include <QFontMetricsF>

#include <algorithm>

namespace widget {

using platform::widgetkit::WidgetFamily;

const WidgetStyle &WidgetStyle::standard()
{
    // One instance with the member defaults, created on the first call.
    static const WidgetStyle style;
    return style;
}

QFont WidgetStyle::nameFont() const
{
    return platform::widgetkit::systemFont(nameFontSize, QFont::DemiBold);
}

QFont WidgetStyle::pillTextFont() const
{
    return platform::widgetkit::systemFont(pillTextSize, QFont::Medium);
}

QFont WidgetStyle::pillSymbolFont() const
{
    // Icon glyphs fill their em square; a bold 9-point symbol is about this tall.
    return platform::widgetkit::symbolFont(pillSymbolSize * 1.2);
}

QFont WidgetStyle::tileFont() const
{
    return platform::widgetkit::systemFont(tileTextSize, QFont::Light);
}

QFont WidgetStyle::noDeviceTitleFont() const
{
    return platform::widgetkit::systemFont(noDeviceTitleSize, QFont::DemiBold);
}

QFont WidgetStyle::noDeviceHintFont() const
{
    return platform::widgetkit::systemFont(noDeviceHintSize);
}

DeviceLayout DeviceLayout::compute(WidgetFamily family, const QSizeF &size, const WidgetStyle &style)
{
    DeviceLayout layout;
    const QRectF content =
        QRectF(QPointF(0, 0), size)
            .adjusted(style.outerPadding, style.outerPadding, -style.outerPadding, -style.outerPadding);
    // Only systemMedium gets the grid; in any other family the tiles stay default-constructed
    // rectangles.
    layout.hasGrid = family == WidgetFamily::systemMedium;
    // Beside the grid the column is capped at mediumColumnWidth, or the content width if that is
    // smaller; without the grid it takes the full content width.
    const qreal columnWidth = layout.hasGrid ? std::min(style.mediumColumnWidth, content.width()) : content.width();
    layout.column = QRectF(content.topLeft(), QSizeF(columnWidth, content.height()));

    // The card is as tall as its name line and pill; the ring takes the rest.
    const qreal nameHeight = QFontMetricsF(style.nameFont()).height();
    const qreal pillHeight =
        std::max(QFontMetricsF(style.pillTextFont()).height(), QFontMetricsF(style.pillSymbolFont()).height()) +
        2 * style.pillPaddingY;
    const qreal cardHeight = style.cardPaddingY + nameHeight + style.cardSpacing + pillHeight + style.cardPaddingY;
    layout.card = QRectF(layout.column.topLeft(), QSizeF(columnWidth, cardHeight));
    layout.cardContent =
        layout.card.adjusted(style.cardPaddingX, style.cardPaddingY, -style.cardPaddingX, -style.cardPaddingY);
    // The ring area starts one stackSpacing below the card and takes whatever column height is
    // left, clamped to zero when the card already fills the column.
    layout.ringArea = QRectF(layout.column.left(), layout.card.bottom() + style.stackSpacing, columnWidth,
                             std::max<qreal>(0, layout.column.bottom() - layout.card.bottom() - style.stackSpacing));
    // The smallest of the area's width, its height and ringMaxSize keeps the ring square and
    // inside the area; it is then centred there.
    const qreal ringSize = std::min({layout.ringArea.width(), layout.ringArea.height(), style.ringMaxSize});
    layout.ring = QRectF(0, 0, ringSize, ringSize);
    layout.ring.moveCenter(layout.ringArea.center());

    if (layout.hasGrid) {
        // The grid starts one gap right of the column, spans the full content height and takes the
        // remaining width, clamped at zero.
        const QRectF grid(layout.column.right() + style.stackSpacing, content.top(),
                          std::max<qreal>(0, content.right() - layout.column.right() - style.stackSpacing),
                          content.height());
        // Each tile gets half the grid less one gap; e.g. a grid 140 wide gives tiles (140 − 8) /
        // 2 = 66 wide.
        const qreal tileWidth = (grid.width() - style.stackSpacing) / 2;
        const qreal tileHeight = (grid.height() - style.stackSpacing) / 2;
        // Index i maps to column i % 2 and row i / 2, so 0 is top-left, 1 top-right, 2 bottom-left
        // and 3 bottom-right.
        for (int i = 0; i < 4; ++i)
            layout.tiles[size_t(i)] =
                QRectF(grid.left() + (i % 2) * (tileWidth + style.stackSpacing),
                       grid.top() + (i / 2) * (tileHeight + style.stackSpacing), tileWidth, tileHeight);
    }
    return layout;
}

NoDeviceLayout NoDeviceLayout::compute(WidgetFamily family, const QSizeF &size, const WidgetStyle &style)
{
    NoDeviceLayout layout;
    layout.card = QRectF(QPointF(0, 0), size)
                      .adjusted(style.outerPadding, style.outerPadding, -style.outerPadding, -style.outerPadding);
    // The content is inset by outerPadding again from the card, so it sits twice that from the
    // view's edge.
    layout.content =
        layout.card.adjusted(style.outerPadding, style.outerPadding, -style.outerPadding, -style.outerPadding);
    // systemSmall takes the small badge; every other family takes the medium one.
    layout.badgeSize = family == WidgetFamily::systemSmall ? style.badgeSmall : style.badgeMedium;
    return layout;
}

} // namespace widget
