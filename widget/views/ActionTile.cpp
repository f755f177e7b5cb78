/*
 * Paints an ActionTile: the card background, then its image above a single label line, both
 * centred horizontally, with the image tinted in the look's text colour.
 */
#include "widget/views/ActionTile.h"

#include "widget/WidgetStrings.h"
#include "widget/views/WidgetCardBackground.h"
#include "widget/views/WidgetImages.h"
#include "widget/views/WidgetText.h"

#include <QFontMetricsF>

namespace widget {

void ActionTile::paint(QPainter &painter, const QRectF &rect, const WidgetLook &look) const
{
    const WidgetStyle &style = look.style;
    WidgetCardBackground::paint(painter, rect, look);
    const QFont font = style.tileFont();
    const qreal textHeight = QFontMetricsF(font).height();
    // Centres the image, spacing and label line as one block: top sits half the block's height
    // above the tile's centre.
    const qreal top = rect.center().y() - (style.tileImageSize + style.tileSpacing + textHeight) / 2;
    const QRectF image(rect.center().x() - style.tileImageSize / 2, top, style.tileImageSize, style.tileImageSize);
    WidgetImages::draw(painter, imageName, image, look.text());
    drawTextLine(painter, QRectF(rect.left() + 4, image.bottom() + style.tileSpacing, rect.width() - 8, textHeight),
                 WidgetStrings::text(label), font, look.text(), Qt::AlignCenter, look);
}

} // namespace widget
