/*
 * Hosts the device panel's pages: a centred content box holding a cross-fade switcher that shows
 * one page widget built from DeviceManagementCubit's top state. Three subscriptions in the
 * constructor drive it. The theme builder repaints the rounded backdrop, a listener logs screen
 * views, and a page builder rebuilds the page on every state. `pageKind` groups states so the
 * switcher fades only between different kinds, and `resizeEvent` keeps the box at most `maxWidth`
 * wide and clipped to rounded top corners.
 */
#include "pages/device-management.page.h"

#include "cubit/theme_cubit/theme_cubit.h"
#include "lang/app-localizations.h"
#include "main/cubit-provider.h"
#include "pages/add-device.page.h"
#include "pages/add-group.page.h"
#include "pages/device-scan.page.h"
#include "pages/folder-contents.page.h"
#include "pages/folder-list.page.h"
#include "platform/bloc/Bloc.h"
#include "platform/plugins/analytics/Analytics.h"
#include "platform/ui/CrossFadeSwitcher.h"
#include "platform/ui/SheetShape.h"

#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace app {

DeviceManagement::DeviceManagement(CubitProvider &cubits, const AppLocalizations &localizations,
                                   platform::plugins::Analytics &analytics, QWidget *parent,
                                   const DeviceManagementStyle &style)
    : QWidget(parent)
    , _cubits(cubits)
    , _localizations(localizations)
    , _analytics(analytics)
    , _style(style)
{
    // The box is placed by `resizeEvent` rather than by a layout on this widget, so it can be
    // centred when the panel is wider than `maxWidth`.
    _box = new QWidget(this);
    auto *column = new QVBoxLayout(_box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _switcher = new platform::ui::CrossFadeSwitcher(_box);
    column->addWidget(_switcher);

    // The theme is only stored here; `update()` schedules a repaint so `paintEvent` draws the new
    // card colour.
    platform::bloc::builder(cubits.get<ThemeCubit>(), this, [this](const ThemeState &state) {
        _theme = state.theme;
        update();
    });
    auto &pages = cubits.get<DeviceManagementCubit>();
    platform::bloc::listener(pages, this, [this](const DeviceManagementStatePtr &state) {
        const QString view = screenView(*state);
        // States with no screen view, the two folder forms, log nothing.
        if (!view.isEmpty())
            _analytics.logScreenView(view);
    });
    // Every new state builds a fresh page, even when its kind matches the page already shown.
    platform::bloc::builder(pages, this, [this](const DeviceManagementStatePtr &state) { showPage(state); });
}

DeviceManagement::~DeviceManagement() = default;

// FolderList and SelectDevice share one kind, as do AddGroup and EditGroup. For example, going
// from AddGroup to EditGroup keeps "folderForm", so the new page replaces the old without a fade.
// The return after the switch covers values outside the listed kinds.
QString DeviceManagement::pageKind(const DeviceManagementState &state)
{
    using Kind = DeviceManagementState::Kind;
    switch (state.kind()) {
    case Kind::FolderList:
    case Kind::SelectDevice:
        return QStringLiteral("folderList");
    case Kind::FolderContents:
        return QStringLiteral("folderContents");
    case Kind::AddGroup:
    case Kind::EditGroup:
        return QStringLiteral("folderForm");
    case Kind::AddDevice:
        return QStringLiteral("addDevice");
    case Kind::EditDevice:
        return QStringLiteral("editDevice");
    case Kind::ScanDevices:
        return QStringLiteral("scan");
    }
    return QStringLiteral("folderList");
}

// The three browsing states all report "DeviceSelection", the same view the panel helper logs on
// opening. The folder forms return an empty string, which the listener skips.
QString DeviceManagement::screenView(const DeviceManagementState &state)
{
    using Kind = DeviceManagementState::Kind;
    switch (state.kind()) {
    case Kind::FolderList:
    case Kind::SelectDevice:
    case Kind::FolderContents:
        return QStringLiteral("DeviceSelection");
    case Kind::AddDevice:
        return QStringLiteral("AddDevice");
    case Kind::EditDevice:
        return QStringLiteral("EditDevice");
    case Kind::ScanDevices:
        return QStringLiteral("ScanDevices");
    case Kind::AddGroup:
    case Kind::EditGroup:
        return {};
    }
    return {};
}

// Each call makes a new parentless page widget, which `showPage` hands to the switcher. Kinds that
// carry data read it through `as<...>()`, such as the group for FolderContents and EditGroup.
QWidget *DeviceManagement::build(const DeviceManagementStatePtr &state)
{
    using Kind = DeviceManagementState::Kind;
    switch (state->kind()) {
    case Kind::FolderList:
    case Kind::SelectDevice:
        return new FolderList(_cubits, _localizations, _analytics);
    case Kind::FolderContents:
        return new FolderContents(_cubits, _localizations, _analytics, state.as<FolderContentsState>()->group);
    case Kind::AddGroup:
        return new AddGroup(_cubits, _localizations, _analytics);
    case Kind::EditGroup:
        return new AddGroup(_cubits, _localizations, _analytics, state.as<EditGroupState>()->group);
    case Kind::AddDevice: {
        const auto *add = state.as<AddDeviceState>();
        return new AddDevice(_cubits, _localizations, _analytics, add->device, add->groupId);
    }
    case Kind::EditDevice:
        return new EditDevice(_cubits, _localizations, _analytics, state.as<EditDeviceState>()->device);
    case Kind::ScanDevices: {
        // Each visit scans with a cubit of its own, which goes with the page.
        return new DeviceScan(_cubits, _localizations, _analytics, _cubits.makeScanCubit());
    }
    }
    // Kinds not listed above fall back to the folder list.
    return new FolderList(_cubits, _localizations, _analytics);
}

void DeviceManagement::showPage(const DeviceManagementStatePtr &state)
{
    // The first page is there at once; later ones fade in when the kind of page changes.
    const platform::ui::Motion motion = _page ? platform::ui::Motion::Animate : platform::ui::Motion::Jump;
    QWidget *page = build(state);
    _page = page;
    _switcher->setPage(page, pageKind(*state), motion);
}

void DeviceManagement::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Only the box's rectangle is filled, so the space beside a centred box stays unpainted.
    painter.fillPath(platform::ui::roundedTopPath(QRectF(_box->geometry()), _style.cornerRadius), _theme.cardColor);
}

void DeviceManagement::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int width = std::min(this->width(), _style.maxWidth);
    // For example, a 1000-wide panel gets a 600-wide box at x = 200, while narrower panels are
    // filled edge to edge. The mask clips the box's children to the same rounded top the painter
    // fills.
    _box->setGeometry((this->width() - width) / 2, 0, width, height());
    _box->setMask(platform::ui::roundedTopRegion(_box->size(), _style.cornerRadius));
}

} // namespace app
