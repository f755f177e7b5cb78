/*
 * Declares the style and the two layout results. The style is a bundle of point sizes plus font
 * builders. Views compute a layout from a family and a size before painting, and both compute
 * functions default to the shared standard style.
 */
#pragma once

#include "platform/widgetkit/WidgetFamily.h"

#include <QFont>
#include <QRectF>
#include <QSizeF>

#include <array>

namespace widget {

// The views' sizes, in points.
struct WidgetStyle
{
    qreal outerPadding = 10;
    qreal stackSpacing = 8;
    // Caps the column in the medium family; the tile grid gets the rest of the width.
    qreal mediumColumnWidth = 152;
    qreal cardCornerRadius = 16;
    qreal cardPaddingX = 10;
    qreal cardPaddingY = 8;
    qreal cardSpacing = 4;
    qreal nameFontSize = 14;
    qreal pillSymbolSize = 9;
    qreal pillTextSize = 11;
    qreal pillSpacing = 3;
    qreal pillPaddingX = 7;
    qreal pillPaddingY = 3;
    qreal ringMaxSize = 86;
    // The ring's stroke is drawn inside the ring's square, inset by half of this.
    qreal ringLineWidth = 7;
    qreal ringIconSize = 34;
    // Subtracted from the ring's radius for the shadow's solid part and added to it for the fade's
    // outer edge.
    qreal ringShadowRadius = 9;
    // Moves the shadow's centre down by this much.
    qreal ringShadowOffsetY = 6;
    qreal tileImageSize = 22;
    qreal tileSpacing = 4;
    qreal tileTextSize = 12;
    qreal noDeviceSpacing = 6;
    qreal badgeSmall = 44;
    qreal badgeMedium = 56;
    qreal badgeLineWidth = 2;
    qreal badgeDashOn = 4;
    qreal badgeDashOff = 3;
    qreal badgeImageFraction = 0.43;
    qreal noDeviceTitleSize = 14;
    qreal noDeviceHintSize = 11;
    // drawTextLine shrinks a line's font by at most this factor; text still too wide is then
    // elided.
    qreal minimumScaleFactor = 0.5;

    static const WidgetStyle &standard();

    QFont nameFont() const;
    QFont pillTextFont() const;
    QFont pillSymbolFont() const;
    QFont tileFont() const;
    QFont noDeviceTitleFont() const;
    QFont noDeviceHintFont() const;
};

// Where the device view's parts go for one family and size.
struct DeviceLayout
{
    QRectF column; // card above ring
    QRectF card;
    QRectF cardContent;
    QRectF ringArea; // what the ring may fill
    QRectF ring;     // the ring itself: square, at most 86
    // True only for systemMedium, and the tiles are filled in only then.
    bool hasGrid = false;
    std::array<QRectF, 4> tiles; // shutdown, reboot, sleep, lock

    static DeviceLayout compute(platform::widgetkit::WidgetFamily family, const QSizeF &size,
                                const WidgetStyle &style = WidgetStyle::standard());
};

struct NoDeviceLayout
{
    QRectF card;
    QRectF content;
    // badgeSmall for systemSmall, badgeMedium for any other family.
    qreal badgeSize = 0;

    static NoDeviceLayout compute(platform::widgetkit::WidgetFamily family, const QSizeF &size,
                                  const WidgetStyle &style = WidgetStyle::standard());
};

} // namespace widget
