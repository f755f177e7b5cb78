/*
 * Paints a device's awake or asleep capsule. It measures the symbol and the label with the style's
 * fonts and sizes the capsule to fit the caller's width. It fills the capsule with a tint chosen
 * by the look and the state. It then draws the glyph and hands the label to drawTextLine, which
 * shrinks, elides or redacts it.
 */
#include "widget/views/StatusPill.h"

#include "platform/widgetkit/host/SystemSymbols.h"
#include "widget/WidgetStrings.h"
#include "widget/views/WidgetText.h"

#include <QFontMetricsF>

#include <algorithm>

namespace widget {

void StatusPill::paint(QPainter &painter, const QPointF &topLeft, qreal maxWidth, const WidgetLook &look) const
{
    const WidgetStyle &style = look.style;
    const QString symbol =
        platform::widgetkit::symbolGlyph(isAwake ? QStringLiteral("checkmark") : QStringLiteral("xmark"));
    const QString label = WidgetStrings::text(isAwake ? u"awake" : u"asleep");
    const QFont symbolFont = style.pillSymbolFont();
    const QFont textFont = style.pillTextFont();
    // The symbol's slot width comes from the symbol font's line height, not the glyph's advance,
    // so the checkmark and the cross take the same room.
    const qreal symbolWidth = QFontMetricsF(symbolFont).height();
    const qreal height = std::max(QFontMetricsF(textFont).height(), QFontMetricsF(symbolFont).height());
    // The label gets what is left after both paddings, the symbol and the gap, clamped at zero;
    // e.g. maxWidth 60 with paddings of 7, spacing 3 and a symbol 12 high leaves 60 − 14 − 12 − 3
    // = 31.
    const qreal textRoom = std::max<qreal>(0, maxWidth - 2 * style.pillPaddingX - symbolWidth - style.pillSpacing);
    const qreal textWidth = std::min(textRoom, QFontMetricsF(textFont).horizontalAdvance(label));
    // Since textWidth never exceeds textRoom, the capsule only grows past maxWidth when maxWidth
    // is smaller than the fixed parts alone.
    const QRectF pill(topLeft, QSizeF(2 * style.pillPaddingX + symbolWidth + style.pillSpacing + textWidth,
                                      height + 2 * style.pillPaddingY));

    // The placeholder's state is no device's: a neutral capsule.
    const QColor background = look.redacted   ? withOpacity(look.text(), redactedOpacity / 2)
                              : look.accented ? whiteAt(0.18)
                              : isAwake       ? withOpacity(look.palette.awake, 0.15)
                                              : withOpacity(look.palette.notAwake, 0.12);
    const QColor foreground = look.accented || look.redacted ? look.text()
                              : isAwake                      ? look.palette.awakeText
                                                             : look.palette.notAwakeText;
    painter.setPen(Qt::NoPen);
    painter.setBrush(background);
    // A corner radius of half the height makes both ends fully round.
    painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);

    const QRectF symbolRect(pill.left() + style.pillPaddingX, pill.top() + style.pillPaddingY, symbolWidth, height);
    // When redacted, the glyph is left out and only the label's placeholder bar appears.
    if (!look.redacted) {
        painter.setFont(symbolFont);
        painter.setPen(foreground);
        painter.drawText(symbolRect, Qt::AlignCenter, symbol);
    }
    drawTextLine(painter, QRectF(symbolRect.right() + style.pillSpacing, symbolRect.top(), textWidth, height), label,
                 textFont, foreground, Qt::AlignLeft | Qt::AlignVCenter, look);
}

} // namespace widget
