#pragma once

#include "constants/app-colors.h"
#include "pages/panel-page.h"
#include "pages/row-actions.helper.h"
#include "types/device-group.h"
#include "types/device.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>

#include <optional>

class QAbstractButton;

namespace platform::plugins {
class Analytics;
}
namespace platform::ui {
class PopupMenu;
class PullToRefresh;
class SwipeGroup;
struct SwipeRowConfig;
} // namespace platform::ui

namespace app {

class AppLocalizations;
class SwipeRowList;
struct AppTheme;
struct DeviceState;

// Sizes and fixed colours of the folder contents page.
struct FolderContentsStyle
{
    int moreBoxWidth;
    int moreIconSize;
    qreal emptyButtonFontSize;
    QMargins emptyButtonPadding;
    QColor emptyButtonColor;
    qreal menuIconSize;
    qreal menuGap;
    QColor shutdownColor;
    QColor rebootColor;
    QColor sleepColor;
    QColor lockColor;
    RowActionStyle rowActions; // also the power commands' labels and padding
    qreal startPaneExtent;
    qreal endPaneExtent;
};

namespace styles {
inline const FolderContentsStyle folderContents{
    .moreBoxWidth = 30,
    .moreIconSize = 22,
    .emptyButtonFontSize = 18,
    .emptyButtonPadding = QMargins(15, 15, 15, 15),
    .emptyButtonColor = QColor(colors::brandBlue),
    .menuIconSize = 20,
    .menuGap = 12,
    .shutdownColor = QColor(0xFFF44336),
    .rebootColor = QColor(colors::brandPurple),
    .sleepColor = QColor(0xFFFFAB40),
    .lockColor = QColor(colors::brandBlue),
    .rowActions = rowActions,
    .startPaneExtent = 1.0,
    .endPaneExtent = 0.3,
};
} // namespace styles

// The devices of one folder, or of all devices without `group`: tap a row to
// select the device (the panel closes), long-press it to wake it, swipe it for
// the power commands or for edit and delete; pull the list down to refresh
// every device's awake status; the "more" menu adds a device or folder, opens
// the scan, or sends a command to every device of the page.
//
// Rows are made lazily, so a list of thousands opens and scrolls as quickly as
// a short one. A delete acts on the device with the row's id, whatever the
// list holds by the time the row has collapsed; when the store fails, the row
// comes back and the list is reloaded.
class FolderContents final : public PanelPage
{
    Q_OBJECT

public:
    FolderContents(CubitProvider &cubits, const AppLocalizations &localizations,
                   platform::plugins::Analytics &analytics, std::optional<DeviceGroup> group = std::nullopt,
                   QWidget *parent = nullptr, const FolderContentsStyle &style = styles::folderContents);
    ~FolderContents() override;

    const std::optional<DeviceGroup> &group() const { return _group; }
    // The page's devices, in the order of the device list.
    const QList<DevicePtr> &devices() const { return _devices; }

    SwipeRowList *list() const { return _list; }
    platform::ui::SwipeGroup *swipeGroup() const { return _swipeGroup; }
    QWidget *emptyButtons() const { return _emptyButtons; }
    QAbstractButton *addDeviceButton() const { return _addDeviceButton; }
    QAbstractButton *scanButton() const { return _scanButton; }
    QAbstractButton *moreButton() const { return _moreButton; }

    // The "more" menu while it is open, else null.
    platform::ui::PopupMenu *menu() const;
    platform::ui::PullToRefresh *pullToRefresh() const { return _pullToRefresh; }
    void openMenu();
    // As choosing the entry with that value from the menu.
    void chooseMenuEntry(const QString &value);

    // The pull-to-refresh action.
    void refresh();

    // The swipe settings of a device's row.
    platform::ui::SwipeRowConfig rowConfig(const DevicePtr &device);

private:
    void showDevices(const DeviceState &state);
    void applyTheme(const AppTheme &theme);
    void openEndPane(const DevicePtr &device);
    QCoro::Task<> deleteDevice(qint64 id);
    void addDevice();
    void scan();

    const AppLocalizations &_localizations;
    platform::plugins::Analytics &_analytics;
    std::optional<DeviceGroup> _group;
    FolderContentsStyle _style;
    QList<DevicePtr> _devices;

    platform::ui::SwipeGroup *_swipeGroup;
    SwipeRowList *_list;
    QWidget *_emptyButtons;
    QAbstractButton *_addDeviceButton;
    QAbstractButton *_scanButton;
    QAbstractButton *_moreButton;
    QPointer<QWidget> _menu;
    platform::ui::PullToRefresh *_pullToRefresh;
};

} // namespace app
