/*
 * Draws a single text line that fits its rectangle, first shrinking the font and then eliding. For
 * the redacted look it draws instead a rounded bar sized like the text in a faint tint of its
 * colour.
 */
#include "widget/views/WidgetText.h"

#include <QFontMetricsF>

#include <algorithm>

namespace widget {

namespace {
// A redacted text's capsule is this share of its line's height.
constexpr qreal redactedHeight = 0.6;
} // namespace

void drawRedactedText(QPainter &painter, const QRectF &rect, qreal textWidth, qreal textHeight, const QColor &color,
                      Qt::Alignment alignment)
{
    const qreal height = textHeight * redactedHeight;
    QRectF bar(0, 0, std::min(rect.width(), textWidth), height);
    // Only horizontal centring is honoured; any other horizontal alignment puts the bar at the
    // rect's left edge.
    const qreal x = alignment & Qt::AlignHCenter ? rect.center().x() - bar.width() / 2 : rect.left();
    // With top alignment the bar is centred within one line's height from the top; otherwise it is
    // centred vertically in rect.
    const qreal y = alignment & Qt::AlignTop ? rect.top() + (textHeight - height) / 2 : rect.center().y() - height / 2;
    bar.moveTopLeft(QPointF(x, y));
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(color, redactedOpacity));
    painter.drawRoundedRect(bar, height / 2, height / 2);
}

void drawTextLine(QPainter &painter, const QRectF &rect, const QString &text, QFont font, const QColor &color,
                  Qt::Alignment alignment, const WidgetLook &look)
{
    const qreal width = QFontMetricsF(font).horizontalAdvance(text);
    if (look.redacted) {
        drawRedactedText(painter, rect, width, QFontMetricsF(font).height(), color, alignment);
        return;
    }
    // The width check also skips empty text, so there is no division by zero below.
    if (width > rect.width() && width > 0) {
        // The scale never goes below minimumScaleFactor; e.g. text 120 wide in 90 gives 0.75,
        // while in 40 it stops at 0.5 and elision cuts the rest.
        const qreal scale = std::max(look.style.minimumScaleFactor, rect.width() / width);
        // The size is truncated to whole pixels and kept at least 1.
        font.setPixelSize(std::max(1, int(font.pixelSize() * scale)));
    }
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(color);
    // Elision measures with the shrunk font, so text that fits after scaling is drawn whole.
    painter.drawText(rect, int(alignment) | Qt::TextSingleLine, metrics.elidedText(text, Qt::ElideRight, rect.width()));
}

} // namespace widget
