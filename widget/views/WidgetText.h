#pragma once

#include "widget/views/WidgetLook.h"

#include <QFont>
#include <QPainter>
#include <QRectF>
#include <QString>

namespace widget {

// A redacted text's capsule is drawn at this opacity of the text's colour.
inline constexpr qreal redactedOpacity = 0.35;

// One line of text in `rect`: shrunk down to the style's minimum scale before it
// is cut; drawn as a shape when the look is redacted.
void drawTextLine(QPainter &painter, const QRectF &rect, const QString &text, QFont font, const QColor &color,
                  Qt::Alignment alignment, const WidgetLook &look);

// Where a redacted text stands: a capsule as wide as the text would be (at most
// the rect), in a faint tint of its colour.
void drawRedactedText(QPainter &painter, const QRectF &rect, qreal textWidth, qreal textHeight, const QColor &color,
                      Qt::Alignment alignment);

} // namespace widget
