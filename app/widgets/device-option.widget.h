#pragma once

#include "constants/app-theme.h"
#include "platform/bloc/Subscription.h"
#include "types/device-awake-status.h"
#include "types/device.h"

#include <QColor>
#include <QMargins>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>

namespace platform::plugins {
class Analytics;
}

namespace app {

class CubitProvider;

// Sizes, colours and timing of a device row.
struct DeviceOptionStyle
{
    QMargins padding;
    QSize minimumSize;
    qreal iconSize;
    qreal dotSize;
    qreal dotRightOffset; // from the icon's right edge; negative lies beyond it
    qreal gap;            // between the icon block and the texts
    qreal nameFontSize;
    qreal macFontSize;
    qreal moreIconSize;
    std::chrono::milliseconds longPress;
    QColor pendingColor;
    QColor awakeColor;
    QColor notAwakeColor;
    qreal pressedOverlayOpacity; // of the text colour, over a pressed row
};

namespace styles {
inline const DeviceOptionStyle deviceOption{
    .padding = QMargins(15, 15, 15, 15),
    .minimumSize = QSize(88, 36),
    .iconSize = 30,
    .dotSize = 10,
    .dotRightOffset = -2,
    .gap = 20,
    .nameFontSize = 16,
    .macFontSize = 12,
    .moreIconSize = 30,
    .longPress = std::chrono::milliseconds(500),
    .pendingColor = QColor(0xFFF6BD4C),
    .awakeColor = QColor(0xFF21E486),
    .notAwakeColor = QColor(0xFFE42121),
    .pressedOverlayOpacity = 0.08,
};
} // namespace styles

// One device in the panel: the computer icon with its awake-status dot, the
// name (one line, cut with an ellipsis) over the MAC text, and an optional
// ellipsis button. A tap hands the device to `onSelect`, a long press wakes it
// at once, the ellipsis calls `onMore`. Painted in one pass, so a long list can
// reuse rows by handing them another device.
class DeviceOption final : public QWidget
{
    Q_OBJECT

public:
    using DeviceCallback = std::function<void(const DevicePtr &)>;

    DeviceOption(CubitProvider &cubits, platform::plugins::Analytics &analytics, bool showAwakeStatus,
                 bool showMoreButton, DevicePtr device, DeviceCallback onSelect, DeviceCallback onMore = {},
                 QWidget *parent = nullptr, const DeviceOptionStyle &style = styles::deviceOption);
    ~DeviceOption() override;

    // Shows another device and follows its status instead.
    void setDevice(DevicePtr device);
    const DevicePtr &device() const { return _device; }

    DeviceAwakeStatusEnum shownStatus() const { return _status; }
    static QColor statusColor(DeviceAwakeStatusEnum status, const DeviceOptionStyle &style = styles::deviceOption);

    // Where the parts lie, in the row's coordinates.
    QRectF iconRect() const;
    QRectF dotRect() const;
    QRectF moreRect() const; // empty without the ellipsis button

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void longPressed();
    qreal contentHeight() const;

    CubitProvider &_cubits;
    platform::plugins::Analytics &_analytics;
    bool _showAwakeStatus;
    bool _showMoreButton;
    DevicePtr _device;
    DeviceCallback _onSelect;
    DeviceCallback _onMore;
    DeviceOptionStyle _style;
    AppTheme _theme;
    DeviceAwakeStatusEnum _status = DeviceAwakeStatusEnum::NOT_AWAKE;
    platform::bloc::Subscription _statusSubscription;
    QTimer _longPress;
    bool _pressed = false;
    bool _pressOnMore = false;
    bool _longPressFired = false;
};

} // namespace app
