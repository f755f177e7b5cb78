/*
 * Builds the folder form page, a name field bound to a text controller and a save button whose
 * click starts the `_save` coroutine detached. `_save` blocks a second run with `_saving`, logs an
 * analytics event and awaits the group cubit's add or update. If the page still exists and the
 * panel's top state is still the one captured at construction, it then leaves the page: to the
 * folder list after adding, one page back after renaming.
 */
#include "pages/add-group.page.h"

#include "cubit/device_group_cubit/device_group_cubit.h"
#include "lang/app-localizations.h"
#include "main/cubit-provider.h"
#include "pages/pages-log.h"
#include "platform/coro/StartDetached.h"
#include "platform/plugins/analytics/Analytics.h"
#include "platform/plugins/haptics/Haptics.h"
#include "widgets/gradient-button.widget.h"
#include "widgets/input-field.widget.h"

#include <QPointer>
#include <QVBoxLayout>

#include <stdexcept>

namespace app {

using platform::bloc::makeState;

// The title and the field's initial text follow whether a group was given. `_shownFor` records the
// panel's top state now, so `_save` can later tell whether another page has taken over.
AddGroup::AddGroup(CubitProvider &cubits, const AppLocalizations &localizations,
                   platform::plugins::Analytics &analytics, std::optional<DeviceGroup> group, QWidget *parent,
                   const AddGroupStyle &style)
    : PanelPage(cubits, group ? localizations.editFolderTitle() : localizations.addFolderTitle(), nullptr, parent)
    , _analytics(analytics)
    , _group(std::move(group))
    , _nameController(_group ? _group->name : QString())
    , _shownFor(cubits.get<DeviceManagementCubit>().state())
{
    auto *column = new QVBoxLayout;
    column->setContentsMargins(style.bodyPadding);
    column->setSpacing(0);
    _nameField = new InputField(cubits, localizations.folderNameLabel(), localizations.folderNameHint(),
                                _nameController, KeyboardType::Text, {}, this);
    column->addWidget(_nameField);
    _saveButton = new GradientButton(localizations.saveFolderButton(), this);
    column->addWidget(_saveButton, 0, Qt::AlignHCenter);
    column->addStretch(1);
    body()->addLayout(column, 1);

    // The click handler returns at once; the store runs on as a detached task given this page and
    // the pages log category.
    connect(_saveButton, &QAbstractButton::clicked, this,
            [this] { platform::coro::startDetached(_save(), this, lcPages); });
}

QCoro::Task<> AddGroup::_save()
{
    // A second tap while the store works would store a second folder.
    if (_saving)
        co_return;
    // A name of only spaces counts as blank and leaves the page untouched.
    const QString name = _nameController.text().trimmed();
    if (name.isEmpty())
        co_return;

    _saving = true;
    // The page can be destroyed while the store is awaited. `self` then becomes null, and the
    // checks after the await test it instead of touching the page.
    const QPointer<AddGroup> self(this);
    // The provider and both cubits are fetched before the await, so reaching them afterwards does
    // not go through the page.
    CubitProvider &provider = cubits();
    auto &groups = provider.get<DeviceGroupCubit>();
    auto &pages = provider.get<DeviceManagementCubit>();
    const bool adding = !_group;
    try {
        _analytics.logEvent(adding ? QStringLiteral("add_folder") : QStringLiteral("update_folder"));
        // Renaming keeps the group's id and replaces only its name.
        QCoro::Task<> store = adding ? groups.addGroup(name) : groups.updateGroup(DeviceGroup{_group->id, name});
        co_await std::move(store);
    } catch (const std::runtime_error &error) {
        qCWarning(lcPages) << "storing the folder failed:" << error.what();
        if (self)
            self->_saving = false;
        co_return;
    }
    if (!self)
        co_return;
    provider.haptics().selectionClick();
    // The user may have gone back meanwhile; then this page no longer decides where the panel is.
    if (pages.state() != _shownFor)
        co_return;
    // After adding, the stack becomes the folder list alone; after renaming, one page is popped.
    if (adding)
        pages.reset(makeState<FolderListState>());
    else
        pages.pop();
}

} // namespace app
