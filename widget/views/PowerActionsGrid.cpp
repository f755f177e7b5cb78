/*
 * Builds the four power tiles for the device, each with its intent type, image name and string
 * key. It paints them by index into the given cells, each at its matching pressed scale.
 */
#include "widget/views/PowerActionsGrid.h"

#include "widget/PowerCommandIntent.h"
#include "widget/views/PressableButtonStyle.h"

namespace widget {

std::array<ActionTile, 4> PowerActionsGrid::tiles() const
{
    return {
        ActionTile::make<ShutdownIntent>(deviceId, QStringLiteral("PowerOff"), QStringLiteral("shutdown")),
        ActionTile::make<RebootIntent>(deviceId, QStringLiteral("Reboot"), QStringLiteral("reboot")),
        ActionTile::make<SleepIntent>(deviceId, QStringLiteral("Sleep"), QStringLiteral("sleep")),
        ActionTile::make<LockIntent>(deviceId, QStringLiteral("Lock"), QStringLiteral("lock")),
    };
}

void PowerActionsGrid::paint(QPainter &painter, const std::array<QRectF, 4> &cells, const std::array<qreal, 4> &scales,
                             const WidgetLook &look) const
{
    // Tiles are rebuilt on each paint; cells and scales must follow the same order as tiles().
    const std::array<ActionTile, 4> all = tiles();
    for (size_t i = 0; i < all.size(); ++i)
        PressableButtonStyle::paintScaled(painter, cells[i], scales[i], [&] { all[i].paint(painter, cells[i], look); });
}

} // namespace widget
