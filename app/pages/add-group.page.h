#pragma once

#include "cubit/device_management_cubit/device_management_cubit.h"
#include "pages/panel-page.h"
#include "types/device-group.h"
#include "validators/form-control.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace platform::plugins {
class Analytics;
}

namespace app {

class AppLocalizations;
class GradientButton;
class InputField;

// Sizes of the folder form.
struct AddGroupStyle
{
    QMargins bodyPadding;
};

namespace styles {
inline const AddGroupStyle addGroup{.bodyPadding = QMargins(25, 30, 25, 0)};
}

// The folder form: names a new folder (without `group`) or renames `group`.
// "Save" stores the trimmed name and leaves the page: to the folder list alone
// after adding, one page back after renaming. A blank name does nothing. One
// save runs at a time; when the store fails the page stays as it is.
class AddGroup final : public PanelPage
{
    Q_OBJECT

public:
    AddGroup(CubitProvider &cubits, const AppLocalizations &localizations, platform::plugins::Analytics &analytics,
             std::optional<DeviceGroup> group = std::nullopt, QWidget *parent = nullptr,
             const AddGroupStyle &style = styles::addGroup);

    InputField *nameField() const { return _nameField; }
    GradientButton *saveButton() const { return _saveButton; }
    bool isSaving() const { return _saving; }

private:
    QCoro::Task<> _save();

    platform::plugins::Analytics &_analytics;
    std::optional<DeviceGroup> _group;
    TextEditingController _nameController;
    // The page state this page shows: it navigates only while that is still on top.
    DeviceManagementStatePtr _shownFor;
    InputField *_nameField;
    GradientButton *_saveButton;
    bool _saving = false;
};

} // namespace app
