#pragma once

#include "platform/widgetkit/AppIntent.h"
#include "widget/views/WidgetLook.h"

#include <QPainter>
#include <QRectF>
#include <QString>

#include <memory>

namespace widget {

// One power action: its image above its label on a WidgetCardBackground; a tap
// runs `intent`.
struct ActionTile
{
    std::shared_ptr<const platform::widgetkit::AppIntent> intent;
    QString imageName;
    QString label; // a key of WidgetStrings

    // The tile for intent type `Intent`, made for the device.
    template <typename Intent> static ActionTile make(qint64 deviceId, QString imageName, QString label)
    {
        return {std::make_shared<Intent>(deviceId), std::move(imageName), std::move(label)};
    }

    void paint(QPainter &painter, const QRectF &rect, const WidgetLook &look) const;
};

} // namespace widget
