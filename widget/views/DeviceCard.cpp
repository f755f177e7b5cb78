/*
 * Builds the device-selection link and paints a DeviceCard: the background over the whole card,
 * then the device name as one line at the top of the content area, and the wake state's StatusPill
 * one card spacing below the name.
 */
#include "widget/views/DeviceCard.h"

#include "widget/views/StatusPill.h"
#include "widget/views/WidgetCardBackground.h"
#include "widget/views/WidgetText.h"

#include <QFontMetricsF>

namespace widget {

QUrl DeviceCard::selectionLink(qint64 deviceId)
{
    return QUrl(QStringLiteral("pelzu://device/select?deviceId=") + QString::number(deviceId));
}

void DeviceCard::paint(QPainter &painter, const QRectF &card, const QRectF &content, const WidgetLook &look) const
{
    WidgetCardBackground::paint(painter, card, look);
    const QFont nameFont = look.style.nameFont();
    const qreal nameHeight = QFontMetricsF(nameFont).height();
    drawTextLine(painter, QRectF(content.topLeft(), QSizeF(content.width(), nameHeight)), device.device.name, nameFont,
                 look.text(), Qt::AlignLeft | Qt::AlignVCenter, look);
    StatusPill{device.isAwake}.paint(
        painter, QPointF(content.left(), content.top() + nameHeight + look.style.cardSpacing), content.width(), look);
}

} // namespace widget
