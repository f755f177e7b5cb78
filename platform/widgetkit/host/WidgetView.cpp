/*
 * Holds only WidgetView's constructor, which forwards the parent.
 */
#include "platform/widgetkit/host/WidgetView.h"

namespace platform::widgetkit {

WidgetView::WidgetView(QWidget *parent)
    : QWidget(parent)
{
}

} // namespace platform::widgetkit
