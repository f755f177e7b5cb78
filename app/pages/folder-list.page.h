#pragma once

#include "constants/app-theme.h"
#include "cubit/device_management_cubit/device_management_cubit.h"
#include "pages/panel-page.h"
#include "pages/row-actions.helper.h"
#include "types/device-group.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <functional>
#include <optional>

class QAbstractButton;

namespace platform::plugins {
class Analytics;
}
namespace platform::ui {
class SwipeGroup;
struct SwipeRowConfig;
} // namespace platform::ui

namespace app {

class AppLocalizations;
class SwipeRowList;
struct DeviceGroupState;

// Sizes and fixed colours of the folder list.
struct FolderListStyle
{
    QMargins entryPadding;
    qreal iconSize;
    qreal gap;
    qreal titleFontSize;
    qreal countFontSize;
    int addFolderBoxSize;
    int addFolderIconSize;
    qreal pressedOverlayOpacity;
    RowActionStyle rowActions;
    qreal endPaneExtent;
};

namespace styles {
inline const FolderListStyle folderList{
    .entryPadding = QMargins(15, 15, 15, 15),
    .iconSize = 30,
    .gap = 20,
    .titleFontSize = 16,
    .countFontSize = 12,
    .addFolderBoxSize = 30,
    .addFolderIconSize = 22,
    .pressedOverlayOpacity = 0.08,
    .rowActions = rowActions,
    .endPaneExtent = 0.4,
};
} // namespace styles

// One entry of the folder list: an icon, a title over a device count, and a
// trailing icon (the chevron, or the folder's ellipsis button).
class FolderEntry final : public QWidget
{
    Q_OBJECT

public:
    explicit FolderEntry(const FolderListStyle &style, QWidget *parent = nullptr);

    void setEntry(char32_t leading, const QString &title, int count, char32_t trailing, bool trailingTaps);
    void setTheme(const AppTheme &theme);

    const QString &title() const { return _title; }
    QString countText() const;
    QRectF trailingRect() const;

    std::function<void()> onTap;
    std::function<void()> onTrailingTap;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    const FolderListStyle &_style;
    AppTheme _theme;
    char32_t _leading = 0;
    char32_t _trailing = 0;
    bool _trailingTaps = false;
    QString _title;
    int _count = 0;
    bool _pressed = false;
    bool _pressOnTrailing = false;
};

// The first page of the device panel: "All Devices" and then every folder,
// each with its device count. A tap opens one; a folder's ellipsis or a swipe
// shows "Edit" and "Delete", and a full swipe deletes it. Without folders the
// page hands over to the all-devices page at once.
//
// A delete acts on the folder with the row's id; when the store fails the row
// comes back and the list is reloaded.
class FolderList final : public PanelPage
{
    Q_OBJECT

public:
    FolderList(CubitProvider &cubits, const AppLocalizations &localizations, platform::plugins::Analytics &analytics,
               QWidget *parent = nullptr, const FolderListStyle &style = styles::folderList);
    ~FolderList() override;

    SwipeRowList *list() const { return _list; }
    platform::ui::SwipeGroup *swipeGroup() const { return _swipeGroup; }
    QAbstractButton *addFolderButton() const { return _addFolderButton; }
    // The entry shown in list row `index` (0 is "All Devices"), or null while out of view.
    FolderEntry *entryAt(int index) const;

    platform::ui::SwipeRowConfig rowConfig(const DeviceGroup &group);

private:
    void showFolders();
    void bindEntry(FolderEntry *entry, int index);
    QCoro::Task<> deleteFolder(qint64 id);

    const AppLocalizations &_localizations;
    platform::plugins::Analytics &_analytics;
    FolderListStyle _style;
    DeviceManagementStatePtr _shownFor;
    QList<DeviceGroup> _groups;
    bool _resetScheduled = false;

    platform::ui::SwipeGroup *_swipeGroup;
    SwipeRowList *_list;
    QAbstractButton *_addFolderButton;
};

} // namespace app
