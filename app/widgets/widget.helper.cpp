/*
 * Maps the widget's origin into its top-level window and keeps the widget's size.
 */
#include "widgets/widget.helper.h"

#include <QWidget>

namespace app {

QRect WidgetHelper::getBounds(const QWidget &widget)
{
    const QWidget *screen = widget.window();
    return QRect(widget.mapTo(screen, QPoint(0, 0)), widget.size());
}

} // namespace app
