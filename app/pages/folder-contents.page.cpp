/*
 * Shows one folder's devices, or every device when no folder is given, as a swipe list with
 * empty-page buttons, a "more" menu and pull-to-refresh. The constructor wires three bloc
 * builders: theme changes recolour the more button, while device and folder changes both call
 * showDevices, which refilters _devices and resets the list count. The SwipeRowList delegate binds
 * each row to _devices by index and asks rowConfig for its swipe panes, whose actions look the
 * device up again by id when tapped. Deleting runs through the deleteDevice coroutine, keyed by
 * device id rather than row index.
 */
#include "pages/folder-contents.page.h"

#include "cubit/alert_cubit/alert_cubit.h"
#include "cubit/device_commands_cubit/device_commands_cubit.h"
#include "cubit/device_cubit/device_cubit.h"
#include "cubit/device_group_cubit/device_group_cubit.h"
#include "cubit/device_management_cubit/device_management_cubit.h"
#include "cubit/slide_up_panel_cubit/slide_up_panel_cubit.h"
#include "cubit/theme_cubit/theme_cubit.h"
#include "lang/app-localizations.h"
#include "main/cubit-provider.h"
#include "pages/row-actions.helper.h"
#include "platform/bloc/Bloc.h"
#include "platform/plugins/analytics/Analytics.h"
#include "platform/plugins/haptics/Haptics.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/PullToRefresh.h"
#include "platform/ui/SwipeGroup.h"
#include "platform/ui/SwipeRow.h"
#include "widgets/app-fonts.h"
#include "widgets/device-option.widget.h"
#include "widgets/icon-button.widget.h"
#include "widgets/material-icons.h"
#include "widgets/swipe-row-list.widget.h"
#include "widgets/text-button.widget.h"

#include <QHBoxLayout>
#include <QPixmap>
#include <QVBoxLayout>

namespace app {

using platform::bloc::makeState;
using platform::ui::SwipeAction;
using platform::ui::SwipeActionPane;
using platform::ui::SwipeDismissal;
using platform::ui::SwipeGroup;
using platform::ui::SwipeRowConfig;
using platform::ui::SwipeSide;

namespace {

// Row key for the swipe group: the device id as text, so a device keeps its key across reloads;
// every device without an id shares the key "-1".
QString keyOf(const DevicePtr &device)
{
    return QString::number(device->id().value_or(-1));
}

} // namespace

FolderContents::FolderContents(CubitProvider &provider, const AppLocalizations &localizations,
                               platform::plugins::Analytics &analytics, std::optional<DeviceGroup> group,
                               QWidget *parent, const FolderContentsStyle &style)
    : PanelPage(provider, group ? group->name : localizations.allDevicesTitle(),
                new IconButton(icons::moreVertical, style.moreBoxWidth, style.moreIconSize), parent)
    , _localizations(localizations)
    , _analytics(analytics)
    , _group(std::move(group))
    , _style(style)
    , _swipeGroup(new SwipeGroup(this))
{
    // The trailing widget handed to PanelPage is the IconButton built in the initializer list, so
    // this cast relies on trailing() returning that same widget.
    _moreButton = static_cast<QAbstractButton *>(trailing());
    connect(_moreButton, &QAbstractButton::clicked, this, [this] {
        cubits().haptics().selectionClick();
        openMenu();
    });

    // The empty-page buttons sit above the list in the body and are visible only while _devices is
    // empty, as set in showDevices.
    _emptyButtons = new QWidget(this);
    auto *buttons = new QHBoxLayout(_emptyButtons);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    _addDeviceButton = new TextButton(localizations.addDeviceTitle(), style.emptyButtonColor, style.emptyButtonFontSize,
                                      style.emptyButtonPadding, _emptyButtons);
    _scanButton = new TextButton(localizations.scanNetworkTitle(), style.emptyButtonColor, style.emptyButtonFontSize,
                                 style.emptyButtonPadding, _emptyButtons);
    // Equal stretch factors split the row's width evenly between the two buttons.
    buttons->addWidget(_addDeviceButton, 1);
    buttons->addWidget(_scanButton, 1);
    connect(_addDeviceButton, &QAbstractButton::clicked, this, [this] {
        _analytics.logEvent(QStringLiteral("add_new_device"));
        cubits().haptics().selectionClick();
        addDevice();
    });
    connect(_scanButton, &QAbstractButton::clicked, this, [this] {
        _analytics.logEvent(QStringLiteral("scan_network"));
        cubits().haptics().selectionClick();
        scan();
    });
    body()->addWidget(_emptyButtons);

    // The delegate works by index into _devices, so setCount in showDevices must follow every
    // change to _devices; key and config read the same entry the row is bound to.
    SwipeRowList::Delegate delegate{
        .createContent =
            [this](QWidget *rowParent) {
                // Of the two callbacks given here, the first selects the tapped device and closes
                // the slide-up panel, and the second opens that device's end pane with edit and
                // delete.
                return new DeviceOption(
                    cubits(), _analytics, true, true, nullptr,
                    [this](const DevicePtr &device) {
                        cubits().get<DeviceCubit>().selectDevice(device);
                        cubits().get<SlideUpPanelCubit>().setIsOpen(false);
                    },
                    [this](const DevicePtr &device) { openEndPane(device); }, rowParent);
            },
        .bindContent = [this](QWidget *content,
                              int index) { static_cast<DeviceOption *>(content)->setDevice(_devices.at(index)); },
        .key = [this](int index) { return keyOf(_devices.at(index)); },
        .config = [this](int index) { return rowConfig(_devices.at(index)); },
    };
    // The list and rowConfig's actions share _swipeGroup, through which rows are opened and
    // dismissed by key.
    _list = new SwipeRowList(_swipeGroup, std::move(delegate), this);
    body()->addWidget(_list, 1);
    // Refreshing only starts the checks: the spinner goes at once and the dots follow the answers.
    _pullToRefresh = new platform::ui::PullToRefresh(_list);
    connect(_pullToRefresh, &platform::ui::PullToRefresh::refreshRequested, this, [this] {
        refresh();
        _pullToRefresh->finishRefresh();
    });

    platform::bloc::builder(provider.get<ThemeCubit>(), this, [this](const ThemeState &state) {
        static_cast<IconButton *>(_moreButton)->setColor(state.theme.textColor);
    });
    // Folder changes rebuild the page as well: a row's folder may be gone.
    platform::bloc::builder(provider.get<DeviceGroupCubit>(), this,
                            [this](const DeviceGroupState &) { showDevices(cubits().get<DeviceCubit>().state()); });
    // Every device state refilters the page, so new, moved and removed devices show at once.
    platform::bloc::builder(provider.get<DeviceCubit>(), this,
                            [this](const DeviceState &state) { showDevices(state); });
}

FolderContents::~FolderContents() = default;

// Without a folder the page takes the whole list; with one it keeps the devices whose groupId
// equals the folder id, in list order. For example, devices in groups 1, 2, 1 on folder 1 leave
// two rows.
void FolderContents::showDevices(const DeviceState &state)
{
    if (!_group) {
        _devices = state.devices;
    } else {
        _devices.clear();
        for (const DevicePtr &device : state.devices)
            if (device->groupId() == _group->id)
                _devices.append(device);
    }
    // A folder whose devices were all moved away or deleted shows the empty-page buttons again.
    _emptyButtons->setVisible(_devices.isEmpty());
    _list->setCount(int(_devices.size()));
}

// Builds a row's two panes: a start pane with shutdown, reboot, sleep and lock, and an end pane
// with edit and delete whose full-swipe dismissal deletes the device by id.
SwipeRowConfig FolderContents::rowConfig(const DevicePtr &device)
{
    const std::optional<qint64> id = device->id();
    const QString key = keyOf(device);
    // Every action captures a QPointer instead of this, so a tap that arrives after the page is
    // destroyed does nothing.
    const QPointer<FolderContents> self(this);
    // Actions find the device by id when tapped: the list may have been reloaded meanwhile.
    const auto current = [self, id, device]() -> DevicePtr {
        // Falls back to the captured device when the page is gone, the device has no id, or no
        // current device has that id.
        if (self && id) {
            for (const DevicePtr &candidate : self->cubits().get<DeviceCubit>().state().devices)
                if (candidate->id() == id)
                    return candidate;
        }
        return device;
    };
    // Makes the onTap of one power command: it logs the event, clicks, then calls the given
    // DeviceCommandsCubit member on the freshly looked-up device.
    const auto command = [self, current](const char *event, void (DeviceCommandsCubit::*send)(DevicePtr)) {
        return [self, current, event, send] {
            if (!self)
                return;
            self->_analytics.logEvent(QString::fromLatin1(event));
            self->cubits().haptics().selectionClick();
            (self->cubits().get<DeviceCommandsCubit>().*send)(current());
        };
    };
    // Starts deleteDevice without awaiting it; a device without an id is never deleted.
    const auto deleteById = [self, id] {
        if (self && id) [[maybe_unused]]
            QCoro::Task<> removal = self->deleteDevice(*id);
    };

    // The row-action foreground colour is used for the text and icon of all four power actions.
    const QColor white = _style.rowActions.foreground;
    SwipeActionPane start{.extentRatio = _style.startPaneExtent, .actions = {}, .dismissal = std::nullopt};
    start.actions = {
        SwipeAction{.label = _localizations.shutdownAction(),
                    .icon = swipeIcon(icons::powerOff),
                    .background = _style.shutdownColor,
                    .foreground = white,
                    .horizontalPadding = _style.rowActions.padding,
                    .onTap = command("device_list_shutdown_device", &DeviceCommandsCubit::shutdownDevice)},
        SwipeAction{.label = _localizations.rebootAction(),
                    .icon = swipeIcon(icons::restart),
                    .background = _style.rebootColor,
                    .foreground = white,
                    .horizontalPadding = _style.rowActions.padding,
                    .onTap = command("device_list_reboot_device", &DeviceCommandsCubit::rebootDevice)},
        SwipeAction{.label = _localizations.sleepAction(),
                    .icon = swipeIcon(icons::sleep),
                    .background = _style.sleepColor,
                    .foreground = white,
                    .horizontalPadding = _style.rowActions.padding,
                    .onTap = command("device_list_sleep_device", &DeviceCommandsCubit::sleepDevice)},
        SwipeAction{.label = _localizations.lockAction(),
                    .icon = swipeIcon(icons::lock),
                    .background = _style.lockColor,
                    .foreground = white,
                    .horizontalPadding = _style.rowActions.padding,
                    .onTap = command("device_list_lock_device", &DeviceCommandsCubit::lockDevice)},
    };

    // A full swipe towards the end dismisses the row and then runs deleteById, the same route as
    // the delete button.
    SwipeActionPane end{
        .extentRatio = _style.endPaneExtent, .actions = {}, .dismissal = SwipeDismissal{.onDismissed = deleteById}};
    end.actions = {
        editRowAction(_localizations, _style.rowActions,
                      [self, current] {
                          if (!self)
                              return;
                          self->_analytics.logEvent(QStringLiteral("device_list_edit_device"));
                          self->cubits().haptics().selectionClick();
                          // Edit opens with the current device for the row's id, not with the one
                          // captured when the row was configured.
                          self->cubits().get<DeviceManagementCubit>().push(makeState<EditDeviceState>(current()));
                      }),
        deleteRowAction(_localizations, _style.rowActions,
                        [self, key, deleteById, device] {
                            if (!self)
                                return;
                            self->cubits().haptics().selectionClick();
                            // Dismisses the row by key with a fresh config of the captured device,
                            // collapses it with deleteCollapse and then deletes by id.
                            self->_swipeGroup->dismiss(key, self->rowConfig(device), SwipeSide::End, deleteCollapse,
                                                       deleteById);
                        }),
    };
    return SwipeRowConfig{.startPane = std::move(start), .endPane = std::move(end)};
}

void FolderContents::openEndPane(const DevicePtr &device)
{
    // Opens the end pane in code, as the DeviceOption callback asks, using the same key and config
    // the swipe would use.
    _swipeGroup->open(keyOf(device), rowConfig(device), SwipeSide::End);
}

// Looks the device up by id in the current state, asks the DeviceCubit to delete it and, when the
// store fails, lets the row reappear and reloads. The DismissedRow lives for the whole coroutine,
// so the dismissed key is held until the delete settles.
QCoro::Task<> FolderContents::deleteDevice(qint64 id)
{
    _analytics.logEvent(QStringLiteral("delete_device"));
    DeviceCubit &devices = cubits().get<DeviceCubit>();
    DismissedRow row(_swipeGroup, QString::number(id));

    DevicePtr device;
    // With duplicate ids the last match wins.
    for (const DevicePtr &candidate : devices.state().devices)
        if (candidate->id() == id)
            device = candidate;
    // Gone already (deleted elsewhere): nothing to delete, and the key is free again.
    if (!device)
        co_return;
    if (!co_await storeSucceeded(devices.deleteDevice(*device), QStringLiteral("deleting device %1").arg(id))) {
        // The row comes back and the list shows what the store holds.
        row.forget();
        co_await storeSucceeded(devices.loadDevices(), QStringLiteral("reloading the devices"));
    }
}

// _menu is a QPointer, so this returns null once the popup has deleted itself after a choice or a
// cancel.
platform::ui::PopupMenu *FolderContents::menu() const
{
    return static_cast<platform::ui::PopupMenu *>(_menu.data());
}

void FolderContents::openMenu()
{
    // A second click while the menu is open is ignored.
    if (_menu)
        return;
    const AppTheme &theme = cubits().get<ThemeCubit>().state().theme;
    std::vector<platform::ui::PopupMenuItem> items;
    const auto add = [&](const char *value, const QString &label, char32_t icon) {
        items.push_back({.value = QString::fromLatin1(value),
                         .label = label,
                         .icon = swipeIcon(icon),
                         .textColor = theme.textColor});
    };
    add("add_device", _localizations.addDeviceTitle(), icons::add);
    add("scan", _localizations.scanNetworkTitle(), icons::scan);
    add("add_folder", _localizations.addFolderTitle(), icons::newFolder);
    // The commands for all devices appear only when the page has devices, set apart by a divider.
    if (!_devices.isEmpty()) {
        items.push_back(platform::ui::PopupMenuItem::makeDivider(16));
        add("wake", _localizations.wakeAll(), icons::power);
        add("shutdown", _localizations.shutdownAll(), icons::powerOff);
        add("reboot", _localizations.rebootAll(), icons::restart);
        add("sleep", _localizations.sleepAll(), icons::sleep);
        add("lock", _localizations.lockAll(), icons::lock);
    }
    auto *menu = new platform::ui::PopupMenu(this);
    platform::ui::PopupMenuStyle style = platform::ui::styles::popupMenu;
    style.background = theme.cardColor;
    style.iconSize = _style.menuIconSize;
    style.iconGap = _style.menuGap;
    menu->setStyle(style);
    menu->setFont(textFont(14));
    menu->setItems(std::move(items));
    // deleteLater clears _menu on a later event-loop pass; chooseMenuEntry still runs right away
    // with the chosen value.
    connect(menu, &platform::ui::PopupMenu::triggered, this, [this, menu](const QString &value) {
        menu->deleteLater();
        chooseMenuEntry(value);
    });
    connect(menu, &platform::ui::PopupMenu::cancelled, menu, &QObject::deleteLater);
    // Kept as a QPointer so menu() and openMenu see the popup go when it deletes itself.
    _menu = menu;
    // Opens where the menu button's empty anchor sits: the middle of the "more" box.
    menu->popup(_moreButton, _moreButton->rect().center());
}

// Matches the value strings set in openMenu. The three page-opening entries return early; any
// other value logs the value plus "_all_devices", e.g. "reboot_all_devices", and sends the
// matching bulk command, while an unknown value only logs.
void FolderContents::chooseMenuEntry(const QString &value)
{
    cubits().haptics().selectionClick();
    if (value == QLatin1String("add_device")) {
        _analytics.logEvent(QStringLiteral("add_new_device"));
        addDevice();
        return;
    }
    if (value == QLatin1String("scan")) {
        _analytics.logEvent(QStringLiteral("scan_network"));
        scan();
        return;
    }
    if (value == QLatin1String("add_folder")) {
        _analytics.logEvent(QStringLiteral("new_folder_tap"));
        cubits().get<DeviceManagementCubit>().push(makeState<AddGroupState>());
        return;
    }
    auto &commands = cubits().get<DeviceCommandsCubit>();
    _analytics.logEvent(value + QStringLiteral("_all_devices"));
    // Copied so each command keeps the list as it was, even if showDevices replaces _devices while
    // the command runs.
    const QList<DevicePtr> devices = _devices;
    if (value == QLatin1String("wake")) [[maybe_unused]]
        QCoro::Task<> sent = commands.wakeUpDevices(devices);
    else if (value == QLatin1String("shutdown")) [[maybe_unused]]
        QCoro::Task<> sent = commands.shutdownDevices(devices);
    else if (value == QLatin1String("reboot")) [[maybe_unused]]
        QCoro::Task<> sent = commands.rebootDevices(devices);
    else if (value == QLatin1String("sleep")) [[maybe_unused]]
        QCoro::Task<> sent = commands.sleepDevices(devices);
    else if (value == QLatin1String("lock")) [[maybe_unused]]
        QCoro::Task<> sent = commands.lockDevices(devices);
}

void FolderContents::addDevice()
{
    // Opens the add-device flow preset to this page's folder; the all-devices page passes no
    // folder.
    cubits().get<DeviceManagementCubit>().push(makeState<AddDeviceState>(nullptr, _group ? _group->id : std::nullopt));
}

void FolderContents::scan()
{
    cubits().get<DeviceManagementCubit>().push(makeState<ScanDevicesState>(_group ? _group->id : std::nullopt));
}

// Starts an awake check on every device and shows the alert right away, without waiting for any
// answer.
void FolderContents::refresh()
{
    _analytics.logEvent(QStringLiteral("refresh_awake_status"));
    // Every device, not only the page's.
    const QList<DevicePtr> all = cubits().get<DeviceCubit>().state().devices;
    for (const DevicePtr &device : all)
        device->updateAwakeStatus();
    cubits().get<AlertCubit>().alert(_localizations.updatedAwakeStatus());
}

} // namespace app
