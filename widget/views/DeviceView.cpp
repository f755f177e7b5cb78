/*
 * Paints a DeviceView from one DeviceLayout computed for the family, size and style: the card, the
 * wake ring scaled by its pressed value, and the power grid only when the layout has one.
 */
#include "widget/views/DeviceView.h"

#include "widget/views/DeviceCard.h"
#include "widget/views/PowerActionsGrid.h"
#include "widget/views/PressableButtonStyle.h"
#include "widget/views/WakeRingButton.h"

namespace widget {

void DeviceView::paint(QPainter &painter, platform::widgetkit::WidgetFamily family, const QSizeF &size,
                       const Pressed &pressed, const WidgetLook &look) const
{
    const DeviceLayout layout = DeviceLayout::compute(family, size, look.style);
    DeviceCard{device}.paint(painter, layout.card, layout.cardContent, look);
    // The ring paints inside paintScaled's lambda so its pressed scale applies about the ring's
    // centre.
    PressableButtonStyle::paintScaled(painter, layout.ring, pressed.ring,
                                      [&] { WakeRingButton{device.device.id}.paint(painter, layout.ring, look); });
    if (layout.hasGrid)
        PowerActionsGrid{device.device.id}.paint(painter, layout.tiles, pressed.tiles, look);
}

} // namespace widget
