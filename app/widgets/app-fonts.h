#pragma once

#include <QFont>

namespace app {

// The Material Icons font at `pixelSize`; an icon is drawn by writing its name
// (materialIconName) in it. Loaded from the system's font folder on first use.
QFont iconFont(qreal pixelSize);

// The application's text font: Roboto, with a CJK font behind it for the Chinese texts.
QFont textFont(qreal pixelSize, QFont::Weight weight = QFont::Normal);

} // namespace app
