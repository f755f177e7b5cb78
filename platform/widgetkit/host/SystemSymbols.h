#pragma once

#include <QFont>
#include <QString>

namespace platform::widgetkit {

// The system's text font at `pixelSize` (Roboto, with a CJK font for Chinese).
QFont systemFont(qreal pixelSize, QFont::Weight weight = QFont::Normal);

// System symbols by name ("poweron", "arrow.clockwise", "checkmark", ...) are
// drawn with the Material Icons font: the name of the icon of the same role,
// written in symbolFont(), draws it. Unknown names give an empty text.
QString symbolGlyph(const QString &systemName);
QFont symbolFont(qreal pixelSize);

} // namespace platform::widgetkit
