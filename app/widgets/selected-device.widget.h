#pragma once

#include "platform/bloc/Subscription.h"
#include "platform/ui/VelocityTracker.h"
#include "types/device-awake-status.h"
#include "types/device.h"
#include "widgets/card-pieces.widget.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

namespace platform::plugins {
class Analytics;
}

namespace app {

class AppLocalizations;
class CubitProvider;
class StatusPill;
struct AppTheme;

struct SelectedDeviceStyle
{
    qreal iconSize;     // the leading and trailing icons of both cards
    qreal helpIconSize; // the troubleshooting link
    qreal gap;          // between the cards, and between a card's icon row and texts
    qreal titleSize;
    qreal valueSize;
    // A press that moves further than this sideways is a swipe, not a tap.
    qreal dragSlop;
    // A swipe released slower than this (pixels per second) has no velocity.
    qreal minFlingVelocity;
};

namespace styles {
inline constexpr SelectedDeviceStyle selectedDevice{
    .iconSize = 30,
    .helpIconSize = 25,
    .gap = 10,
    .titleSize = 12,
    .valueSize = 15,
    .dragSlop = 8,
    .minFlingVelocity = 50,
};
} // namespace styles

// The icon, label and colour of the ping pill for a status.
struct PillLook
{
    char32_t icon;
    QString label;
    QColor color;
};

// The card of the selected device that also swipes between devices: a press
// that moves sideways past the slop becomes a drag and never a tap.
class DeviceSwipeCard final : public RaisedCard
{
    Q_OBJECT

public:
    DeviceSwipeCard(const SelectedDeviceStyle &style, QWidget *parent = nullptr);

Q_SIGNALS:
    // A horizontal drag ended; `velocity` in pixels per second, rightwards
    // positive, none when the finger had stopped or moved too slowly for a fling.
    void horizontalDragEnded(std::optional<qreal> velocity);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    const SelectedDeviceStyle &_style;
    std::optional<QPointF> _pressAt;
    bool _dragging = false;
    platform::ui::VelocityTracker _velocity;
};

// The two cards under the header: the selected device (a tap opens the device
// panel, a swipe moves the selection) and its awake status (a tap checks again;
// a help link when the device does not answer).
class SelectedDevice final : public QWidget
{
    Q_OBJECT

public:
    SelectedDevice(CubitProvider &cubits, const AppLocalizations &localizations,
                   platform::plugins::Analytics &analytics, QWidget *parent = nullptr,
                   const SelectedDeviceStyle &style = styles::selectedDevice);
    ~SelectedDevice() override;

    // "Pending", "Awake" or "Not Awake".
    static QString awakeStatus(const AppLocalizations &localizations, const DeviceAwakeStatus &status);
    static PillLook pillFor(const AppLocalizations &localizations, const DeviceAwakeStatus &status);

    // The end of a horizontal drag on the device card: rightwards selects the
    // previous device, leftwards the next, no or zero velocity nothing.
    void onHorizontalDragEnd(std::optional<qreal> velocity);

    DeviceSwipeCard *deviceCard() const { return _deviceCard; }
    RaisedCard *statusCard() const { return _statusCard; }
    TextLine *deviceTitle() const { return _deviceTitle; }
    TextLine *deviceName() const { return _deviceName; }
    TextLine *statusText() const { return _statusText; }
    StatusPill *pill() const { return _pill; }
    // Shown only while the device does not answer.
    QAbstractButton *troubleshootingButton() const { return _help; }
    const DeviceAwakeStatus &shownStatus() const { return _status; }

private:
    void applyTheme(const AppTheme &theme);
    void showSelection(const DevicePtr &device);
    void showStatus(const DeviceAwakeStatus &status);
    void openPanel();
    void refreshAwakeStatus();
    void openTroubleshooting();

    CubitProvider &_cubits;
    const AppLocalizations &_localizations;
    platform::plugins::Analytics &_analytics;
    const SelectedDeviceStyle _style;

    DeviceSwipeCard *_deviceCard;
    RaisedCard *_statusCard;
    IconView *_deviceIcon;
    IconView *_moreIcon;
    TextLine *_deviceTitle;
    TextLine *_deviceName;
    IconView *_statusIcon;
    StatusPill *_pill;
    TextLine *_statusTitle;
    TextLine *_statusText;
    QAbstractButton *_help;

    std::weak_ptr<Device> _followed; // whose awake status the card shows
    bool _followsDevice = false;
    bool _statusShown = false;
    platform::bloc::Subscription _statusSubscription;
    DeviceAwakeStatus _status;
};

} // namespace app
