#pragma once

#include <QRect>

class QWidget;

namespace app {

class WidgetHelper
{
public:
    // The rectangle `widget` occupies on the application's screen, which on the
    // desktop is its top-level window: coordinates relative to that window's
    // top-left corner, in logical pixels. Meaningful only while the widget is laid out.
    static QRect getBounds(const QWidget &widget);
};

} // namespace app
