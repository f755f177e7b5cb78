/*
 * Lists the folders as a swipe list in which row 0 is always an "all devices" entry and row n is
 * _groups[n-1]. FolderEntry paints a row by hand, tracks its own presses and reports taps on the
 * body or on the trailing icon through onTap and onTrailingTap. FolderList rebuilds through
 * showFolders on theme, device and folder changes, binds each entry with its folder's device
 * count, and gives folder rows an end pane of edit and delete. When no folder is left, it
 * schedules a reset to the all-devices page.
 */
#include "pages/folder-list.page.h"

#include "cubit/device_cubit/device_cubit.h"
#include "cubit/device_group_cubit/device_group_cubit.h"
#include "cubit/theme_cubit/theme_cubit.h"
#include "lang/app-localizations.h"
#include "main/cubit-provider.h"
#include "pages/row-actions.helper.h"
#include "platform/bloc/Bloc.h"
#include "platform/plugins/analytics/Analytics.h"
#include "platform/plugins/haptics/Haptics.h"
#include "platform/ui/EdgeOverscroll.h"
#include "platform/ui/SwipeGroup.h"
#include "platform/ui/SwipeRow.h"
#include "widgets/app-fonts.h"
#include "widgets/icon-button.widget.h"
#include "widgets/material-icons.h"
#include "widgets/swipe-row-list.widget.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace app {

using platform::bloc::makeState;
using platform::ui::SwipeActionPane;
using platform::ui::SwipeDismissal;
using platform::ui::SwipeGroup;
using platform::ui::SwipeRowConfig;
using platform::ui::SwipeSide;

namespace {

// Fixed key of row 0, distinct from every folder key because those start with "group_".
const QString allDevicesKey = QStringLiteral("all_devices");

// For example, folder id 7 gives "group_7"; all folders without an id share "group_-1".
QString keyOf(const DeviceGroup &group)
{
    return QStringLiteral("group_") + QString::number(group.id.value_or(-1));
}

} // namespace

// FolderEntry -----------------------------------------------------------------

FolderEntry::FolderEntry(const FolderListStyle &style, QWidget *parent)
    : QWidget(parent)
    , _style(style)
{
    // Fills the list's width; the height is fixed to sizeHint.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Stores the row's content and repaints; the tap callbacks are set separately by
// FolderList::bindEntry.
void FolderEntry::setEntry(char32_t leading, const QString &title, int count, char32_t trailing, bool trailingTaps)
{
    _leading = leading;
    _title = title;
    _count = count;
    _trailing = trailing;
    _trailingTaps = trailingTaps;
    update();
}

void FolderEntry::setTheme(const AppTheme &theme)
{
    _theme = theme;
    update();
}

// For example, a count of 1 gives "1 device", while 0 and 2 give "0 devices" and "2 devices".
QString FolderEntry::countText() const
{
    // English in every language.
    return QString::number(_count) + QStringLiteral(" device") + (_count == 1 ? QString() : QStringLiteral("s"));
}

// The height fits the title and count lines stacked, or the icon if it is taller, plus vertical
// padding; the width of 300 is only a hint under the Expanding policy.
QSize FolderEntry::sizeHint() const
{
    const qreal texts =
        QFontMetricsF(textFont(_style.titleFontSize)).height() + QFontMetricsF(textFont(_style.countFontSize)).height();
    const int height =
        int(std::ceil(std::max(texts, _style.iconSize))) + _style.entryPadding.top() + _style.entryPadding.bottom();
    return QSize(300, height);
}

// Square of the trailing icon at the content's far end, on the right in left-to-right and on the
// left in right-to-left, vertically centred; used for painting and for hit testing.
QRectF FolderEntry::trailingRect() const
{
    const QRectF content = QRectF(rect()).marginsRemoved(QMarginsF(_style.entryPadding));
    const qreal x = layoutDirection() == Qt::RightToLeft ? content.left() : content.right() - _style.iconSize;
    return QRectF(x, content.center().y() - _style.iconSize / 2, _style.iconSize, _style.iconSize);
}

void FolderEntry::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), _theme.cardColor);
    // A press tints the whole row, except a press on a tappable trailing icon.
    if (_pressed && !_pressOnTrailing) {
        QColor overlay = _theme.textColor;
        overlay.setAlphaF(float(_style.pressedOverlayOpacity));
        painter.fillRect(rect(), overlay);
    }
    painter.setRenderHint(QPainter::Antialiasing);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRectF content = QRectF(rect()).marginsRemoved(QMarginsF(_style.entryPadding));
    const QRectF leading(rtl ? content.right() - _style.iconSize : content.left(),
                         content.center().y() - _style.iconSize / 2, _style.iconSize, _style.iconSize);
    paintMaterialIcon(painter, leading, _leading, _theme.textColor);
    const QRectF trailing = trailingRect();
    paintMaterialIcon(painter, trailing, _trailing, _theme.textColor);

    // The text takes the space between the icons, with a gap only next to the leading one.
    QRectF texts = content;
    if (rtl) {
        texts.setRight(leading.left() - _style.gap);
        texts.setLeft(trailing.right());
    } else {
        texts.setLeft(leading.right() + _style.gap);
        texts.setRight(trailing.left());
    }
    const QFont titleFont = textFont(_style.titleFontSize);
    const QFont countFont = textFont(_style.countFontSize);
    const QFontMetricsF titleMetrics(titleFont);
    const QFontMetricsF countMetrics(countFont);
    // Centres the two text lines as a pair; the count line starts where the title box ends.
    const qreal top = content.center().y() - (titleMetrics.height() + countMetrics.height()) / 2;
    const Qt::Alignment align = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    painter.setFont(titleFont);
    painter.setPen(_theme.textColor);
    const QRectF titleBox(texts.left(), top, texts.width(), titleMetrics.height());
    painter.drawText(titleBox, align | Qt::TextSingleLine,
                     titleMetrics.elidedText(_title, Qt::ElideRight, std::max<qreal>(0, texts.width())));
    painter.setFont(countFont);
    painter.setPen(_theme.secondaryTextColor);
    painter.drawText(QRectF(texts.left(), titleBox.bottom(), texts.width(), countMetrics.height()),
                     align | Qt::TextSingleLine, countText());
}

void FolderEntry::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    _pressed = true;
    // A press counts as on the trailing icon only when that icon takes taps, as on folder rows but
    // not on the all-devices row.
    _pressOnTrailing = _trailingTaps && trailingRect().contains(event->position());
    update();
}

void FolderEntry::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !_pressed)
        return QWidget::mouseReleaseEvent(event);
    _pressed = false;
    update();
    // Releasing outside the row cancels the tap.
    if (!rect().contains(event->position().toPoint()))
        return;
    // Copied: the callback may rebuild the list and reuse this entry.
    const auto callback = _pressOnTrailing ? onTrailingTap : onTap;
    // A press that began on the trailing icon must also end on it, otherwise nothing fires.
    if (_pressOnTrailing && !trailingRect().contains(event->position()))
        return;
    if (callback)
        callback();
}

// FolderList ------------------------------------------------------------------

FolderList::FolderList(CubitProvider &provider, const AppLocalizations &localizations,
                       platform::plugins::Analytics &analytics, QWidget *parent, const FolderListStyle &style)
    : PanelPage(provider, localizations.myFoldersTitle(),
                new IconButton(icons::newFolder, style.addFolderBoxSize, style.addFolderIconSize), parent)
    , _localizations(localizations)
    , _analytics(analytics)
    , _style(style)
    , _shownFor(provider.get<DeviceManagementCubit>().state())
    , _swipeGroup(new SwipeGroup(this))
{
    // trailing() returns the IconButton built in the initializer list, which is what this cast
    // relies on.
    _addFolderButton = static_cast<QAbstractButton *>(trailing());
    connect(_addFolderButton, &QAbstractButton::clicked, this, [this] {
        cubits().haptics().selectionClick();
        _analytics.logEvent(QStringLiteral("new_folder_tap"));
        cubits().get<DeviceManagementCubit>().push(makeState<AddGroupState>());
    });

    // Index 0 is the all-devices row, with key allDevicesKey and an empty SwipeRowConfig; index n
    // maps to _groups[n-1], so two folders make three rows.
    SwipeRowList::Delegate delegate{
        .createContent = [this](QWidget *rowParent) { return new FolderEntry(_style, rowParent); },
        .bindContent = [this](QWidget *content, int index) { bindEntry(static_cast<FolderEntry *>(content), index); },
        .key = [this](int index) { return index == 0 ? allDevicesKey : keyOf(_groups.at(index - 1)); },
        .config = [this](int index) { return index == 0 ? SwipeRowConfig{} : rowConfig(_groups.at(index - 1)); },
    };
    _list = new SwipeRowList(_swipeGroup, std::move(delegate), this);
    body()->addWidget(_list, 1);
    // Always scrollable: it bounces at both ends, however short.
    new platform::ui::EdgeOverscroll(_list);

    // showFolders runs here too because bindEntry reads the theme from the ThemeCubit.
    platform::bloc::builder(provider.get<ThemeCubit>(), this, [this](const ThemeState &state) {
        static_cast<IconButton *>(_addFolderButton)->setColor(state.theme.textColor);
        showFolders();
    });
    // Device changes alter the counts shown; folder changes alter the rows.
    platform::bloc::builder(provider.get<DeviceCubit>(), this, [this](const DeviceState &) { showFolders(); });
    platform::bloc::builder(provider.get<DeviceGroupCubit>(), this,
                            [this](const DeviceGroupState &) { showFolders(); });
}

FolderList::~FolderList() = default;

// Null when the list has no row built for that index.
FolderEntry *FolderList::entryAt(int index) const
{
    const platform::ui::SwipeRow *row = _list->rowAt(index);
    return row ? static_cast<FolderEntry *>(row->content()) : nullptr;
}

// Copies the folders and sets the count to the folders plus the all-devices row. With no folders,
// it schedules a reset to the all-devices page, at most one at a time.
void FolderList::showFolders()
{
    _groups = cubits().get<DeviceGroupCubit>().state().groups;
    _list->setCount(int(_groups.size()) + 1);
    // _resetScheduled stops several state changes in one pass from queuing several timers.
    if (!_groups.isEmpty() || _resetScheduled)
        return;
    // No folder to choose from: the all-devices page takes this one's place, once this round is over.
    _resetScheduled = true;
    QTimer::singleShot(0, this, [this] {
        _resetScheduled = false;
        auto &pages = cubits().get<DeviceManagementCubit>();
        // Resets only if the page stack still holds the state this page was built for and there
        // are still no folders, so a folder added or a page pushed in the meantime cancels it.
        if (pages.state() == _shownFor && cubits().get<DeviceGroupCubit>().state().groups.isEmpty())
            pages.reset(makeState<FolderContentsState>());
    });
}

// Reads the theme and the devices from the cubits on every bind, so a rebound entry shows current
// colours and counts.
void FolderList::bindEntry(FolderEntry *entry, int index)
{
    const AppTheme &theme = cubits().get<ThemeCubit>().state().theme;
    const QList<DevicePtr> &devices = cubits().get<DeviceCubit>().state().devices;
    entry->setTheme(theme);
    if (index == 0) {
        entry->setEntry(icons::devices, _localizations.allDevicesTitle(), int(devices.size()), icons::chevronForward,
                        false);
        entry->onTap = [this] {
            cubits().haptics().selectionClick();
            _analytics.logEvent(QStringLiteral("open_all_devices"));
            cubits().get<DeviceManagementCubit>().push(makeState<FolderContentsState>());
        };
        entry->onTrailingTap = nullptr;
        return;
    }
    // Copied so the callbacks keep the folder even after _groups is replaced.
    const DeviceGroup group = _groups.at(index - 1);
    // Counts the devices whose groupId equals the folder id; for example, devices in groups 2, 2,
    // 5 give folder 2 a count of 2.
    const int count = int(std::count_if(devices.begin(), devices.end(),
                                        [&](const DevicePtr &device) { return device->groupId() == group.id; }));
    entry->setEntry(icons::folder, group.name, count, icons::moreHorizontal, true);
    entry->onTap = [this, group] {
        cubits().haptics().selectionClick();
        _analytics.logEvent(QStringLiteral("open_folder"));
        cubits().get<DeviceManagementCubit>().push(makeState<FolderContentsState>(group));
    };
    // The trailing icon opens the same end pane that a swipe reveals.
    entry->onTrailingTap = [this, group] { _swipeGroup->open(keyOf(group), rowConfig(group), SwipeSide::End); };
}

// Folder rows swipe only towards the end: edit, delete, and a full-swipe dismissal that deletes
// the folder by id; with no id, deleteById does nothing.
SwipeRowConfig FolderList::rowConfig(const DeviceGroup &group)
{
    const QPointer<FolderList> self(this);
    const std::optional<qint64> id = group.id;
    const QString key = keyOf(group);
    const auto deleteById = [self, id] {
        if (self && id) [[maybe_unused]]
            QCoro::Task<> removal = self->deleteFolder(*id);
    };
    SwipeActionPane end{
        .extentRatio = _style.endPaneExtent, .actions = {}, .dismissal = SwipeDismissal{.onDismissed = deleteById}};
    end.actions = {
        editRowAction(_localizations, _style.rowActions,
                      [self, group] {
                          if (!self)
                              return;
                          self->cubits().haptics().selectionClick();
                          self->_analytics.logEvent(QStringLiteral("edit_folder"));
                          self->cubits().get<DeviceManagementCubit>().push(makeState<EditGroupState>(group));
                      }),
        deleteRowAction(_localizations, _style.rowActions,
                        [self, key, group, deleteById] {
                            if (!self)
                                return;
                            self->cubits().haptics().selectionClick();
                            self->_swipeGroup->dismiss(key, self->rowConfig(group), SwipeSide::End, deleteCollapse,
                                                       deleteById);
                        }),
    };
    return SwipeRowConfig{.startPane = std::nullopt, .endPane = std::move(end)};
}

QCoro::Task<> FolderList::deleteFolder(qint64 id)
{
    _analytics.logEvent(QStringLiteral("delete_folder"));
    DeviceGroupCubit &groups = cubits().get<DeviceGroupCubit>();
    DeviceCubit &devices = cubits().get<DeviceCubit>();
    // The key is rebuilt from the id alone and matches the "group_<id>" key the row used.
    DismissedRow row(_swipeGroup, keyOf(DeviceGroup{id, QString()}));

    std::optional<DeviceGroup> folder;
    for (const DeviceGroup &group : groups.state().groups)
        if (group.id == id)
            folder = group;
    // If the folder is already gone, there is nothing to delete.
    if (!folder)
        co_return;
    if (!co_await storeSucceeded(groups.deleteGroup(*folder), QStringLiteral("deleting folder %1").arg(id))) {
        // The row comes back and the list shows what the store holds.
        row.forget();
        co_await storeSucceeded(groups.loadGroups(), QStringLiteral("reloading the folders"));
        co_return;
    }
    // The counts and the rows of the folder's devices no longer show it.
    co_await storeSucceeded(devices.loadDevices(), QStringLiteral("reloading the devices"));
}

} // namespace app
