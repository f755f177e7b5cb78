/*
 * Paints the no-device face: the layout's card background, a dashed circular badge holding a
 * computer image, and the title and hint below it. Badge and texts form one block centred
 * vertically in the content. Font sizes shrink step by step until the block fits. A redacted look
 * swaps the texts for shapes of their measured size.
 */
#include "widget/views/NoDeviceView.h"

#include "widget/WidgetStrings.h"
#include "widget/views/WidgetCardBackground.h"
#include "widget/views/WidgetImages.h"
#include "widget/views/WidgetText.h"

#include <QFontMetricsF>

#include <algorithm>

namespace widget {

using platform::widgetkit::WidgetFamily;

// Multi-line centred texts under the badge; shrunk together (to half size at
// most) when they do not fit.
void NoDeviceView::paint(QPainter &painter, WidgetFamily family, const QSizeF &size, const WidgetLook &look) const
{
    const WidgetStyle &style = look.style;
    const NoDeviceLayout layout = NoDeviceLayout::compute(family, size, style);
    WidgetCardBackground::paint(painter, layout.card, look);
    const QString title = WidgetStrings::text(u"noDeviceSelected");
    const QString hint = WidgetStrings::text(family == WidgetFamily::systemSmall ? u"noDeviceSelectedHintShort"
                                                                                 : u"noDeviceSelectedHint");
    const int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
    QFont titleFont = style.noDeviceTitleFont();
    QFont hintFont = style.noDeviceHintFont();
    QRectF titleBox, hintBox;
    // Scales fall from 1 in steps of 0.05 down to minimumScaleFactor; the 1e-9 still lets a
    // minimum that summed steps miss by rounding be tried. If no scale fits, the smallest scale's
    // fonts and boxes remain and the block overflows.
    for (qreal scale = 1.0; scale >= style.minimumScaleFactor - 1e-9; scale -= 0.05) {
        // int() truncates, and the max keeps the pixel size at 1 or more.
        titleFont.setPixelSize(std::max(1, int(style.noDeviceTitleSize * scale)));
        hintFont.setPixelSize(std::max(1, int(style.noDeviceHintSize * scale)));
        // Measured with word wrap at the content width and a practically unbounded height, to get
        // the wrapped height.
        titleBox = QFontMetricsF(titleFont).boundingRect(QRectF(0, 0, layout.content.width(), 1e6), flags, title);
        hintBox = QFontMetricsF(hintFont).boundingRect(QRectF(0, 0, layout.content.width(), 1e6), flags, hint);
        if (layout.badgeSize + titleBox.height() + hintBox.height() + 2 * style.noDeviceSpacing <=
            layout.content.height())
            break;
    }
    const qreal total = layout.badgeSize + titleBox.height() + hintBox.height() + 2 * style.noDeviceSpacing;
    // Top of the block, so the badge, both texts and the two spacings sit centred vertically in
    // the content.
    const qreal y = layout.content.center().y() - total / 2;

    const QRectF badge(layout.content.center().x() - layout.badgeSize / 2, y, layout.badgeSize, layout.badgeSize);
    QPen dashed(look.palette.widgetDashedBorder, style.badgeLineWidth);
    // Dash lengths are in line widths.
    dashed.setDashPattern({style.badgeDashOn / style.badgeLineWidth, style.badgeDashOff / style.badgeLineWidth});
    painter.setPen(dashed);
    painter.setBrush(Qt::NoBrush);
    const qreal half = style.badgeLineWidth / 2;
    // Inset by half the pen width so the stroke stays inside the badge's square.
    painter.drawEllipse(badge.adjusted(half, half, -half, -half));
    const qreal imageSize = layout.badgeSize * style.badgeImageFraction;
    QRectF image(0, 0, imageSize, imageSize);
    image.moveCenter(badge.center());
    WidgetImages::draw(painter, QStringLiteral("Computer"), image, look.palette.widgetSecondaryText);

    painter.save();
    // Clipped to the content, so texts that still overflow at the smallest scale stay within it.
    painter.setClipRect(layout.content);
    const QRectF titleRect(layout.content.left(), badge.bottom() + style.noDeviceSpacing, layout.content.width(),
                           titleBox.height());
    const QRectF hintRect(layout.content.left(), titleRect.bottom() + style.noDeviceSpacing, layout.content.width(),
                          hintBox.height());
    if (look.redacted) {
        const Qt::Alignment centred = Qt::AlignHCenter | Qt::AlignTop;
        // Each shape takes its size from the measured box width and one line height of the scaled
        // font.
        drawRedactedText(painter, titleRect, titleBox.width(), QFontMetricsF(titleFont).height(), look.text(), centred);
        drawRedactedText(painter, hintRect, hintBox.width(), QFontMetricsF(hintFont).height(),
                         look.palette.widgetSecondaryText, centred);
    } else {
        painter.setFont(titleFont);
        painter.setPen(look.text());
        painter.drawText(titleRect, flags, title);
        painter.setFont(hintFont);
        painter.setPen(look.palette.widgetSecondaryText);
        painter.drawText(hintRect, flags, hint);
    }
    painter.restore();
}

} // namespace widget
