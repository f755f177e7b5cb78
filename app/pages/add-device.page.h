#pragma once

#include "constants/app-colors.h"
#include "cubit/device_management_cubit/device_management_cubit.h"
#include "pages/panel-page.h"
#include "platform/ui/PopupMenu.h"
#include "types/device.h"
#include "validators/device-form.h"
#include "widgets/animated-value.helper.h"

#include <QEasingCurve>
#include <QList>
#include <QPointer>

#include <chrono>
#include <memory>
#include <optional>

class QLabel;
class QScrollArea;

namespace platform::ui {
class FadingEdgeScrollArea;
class PopupMenu;
} // namespace platform::ui

namespace platform::plugins {
class Analytics;
}

namespace app {

class AppLocalizations;
class GradientButton;
class InputField;
struct AppTheme;
struct KeyboardState;

// Sizes and motion of the add-device and edit-device pages.
struct DeviceFormPageStyle
{
    QMargins bodyPadding;
    qreal helpFontSize;
    int helpSpacingBelow;
    QColor linkColor;
    QMargins selectorPadding;
    qreal selectorFontSize;
    qreal selectorArrowSize;
    qreal selectorHintFontSize;
    int selectorHintSpacingAbove;
    int selectorHintSpacingBelow;
    int buttonSpacingBelow;
    // Bringing a focused field above the keyboard.
    std::chrono::milliseconds keyboardScrollDuration;
    QEasingCurve keyboardScrollCurve;
};

namespace styles {
inline const DeviceFormPageStyle deviceFormPage{
    .bodyPadding = QMargins(25, 20, 25, 0),
    .helpFontSize = 12,
    .helpSpacingBelow = 20,
    .linkColor = QColor(colors::brandBlue),
    .selectorPadding = QMargins(15, 15, 15, 15),
    .selectorFontSize = 12,
    .selectorArrowSize = 14,
    .selectorHintFontSize = 10,
    .selectorHintSpacingAbove = 7,
    .selectorHintSpacingBelow = 15,
    .buttonSpacingBelow = 20,
    .keyboardScrollDuration = std::chrono::milliseconds(300),
    .keyboardScrollCurve = platform::ui::curves::ease(),
};
} // namespace styles

// The page on which a device is entered (AddDevice) or changed (EditDevice):
// five fields, the folder choice when folders exist, and one button that
// validates the form, stores the device without waiting and moves the panel to
// the folder that received it.
//
// The button works once: a second tap while the page is on its way out does
// nothing. A folder chosen here that has been deleted meanwhile is not stored:
// the device then goes into no folder.
class DeviceFormPage : public PanelPage
{
    Q_OBJECT

public:
    enum class Mode { Add, Edit };

    ~DeviceFormPage() override;

    Mode mode() const { return _mode; }
    DeviceForm &form() const { return *_form; }
    std::optional<qint64> selectedGroupId() const { return _selectedGroupId; }

    // The parts a user (or a test) works with.
    QList<InputField *> fields() const { return _fields; } // page order: name, MAC, IP, ping, port
    QWidget *folderSelector() const { return _selector; }  // hidden while there is no folder
    QLabel *selectedFolderLabel() const { return _selectorName; }
    QLabel *helpLine() const { return _help; }
    GradientButton *submitButton() const { return _button; }
    QScrollArea *scrollArea() const;
    QWidget *keyboardSpacer() const { return _spacer; }

    // The folder menu while it is open, else null.
    platform::ui::PopupMenu *folderMenu() const { return _menu; }
    void openFolderMenu();
    // As choosing from the menu: none is "No folder".
    void selectGroup(std::optional<qint64> groupId);

    // The button's tap.
    void submit();
    // The tutorial link's tap.
    void openTutorial();

protected:
    DeviceFormPage(Mode mode, CubitProvider &cubits, const AppLocalizations &localizations,
                   platform::plugins::Analytics &analytics, DevicePtr device, std::optional<qint64> groupId,
                   QWidget *parent, const DeviceFormPageStyle &style);

private:
    void buildFields(const AppLocalizations &localizations);
    QWidget *buildSelector();
    void applyTheme(const AppTheme &theme);
    void showSelection();
    void keyboardChanged(const KeyboardState &state);
    void store();

    Mode _mode;
    const AppLocalizations &_localizations;
    platform::plugins::Analytics &_analytics;
    DevicePtr _device;
    DeviceFormPageStyle _style;
    std::unique_ptr<DeviceForm> _form;
    std::optional<qint64> _selectedGroupId;
    bool _submitted = false;

    platform::ui::FadingEdgeScrollArea *_scroll = nullptr;
    QLabel *_help = nullptr;
    QList<InputField *> _fields;
    QWidget *_selector = nullptr;
    QLabel *_selectorName = nullptr;
    QWidget *_selectorArrow = nullptr;
    QLabel *_selectorHint = nullptr;
    GradientButton *_button = nullptr;
    QWidget *_spacer = nullptr;
    QPointer<platform::ui::PopupMenu> _menu;
    AnimatedValue *_keyboardScroll = nullptr;
};

// A new device, prefilled from `device` (found by the scan) when given, with
// the folder `groupId` (else the device's folder) chosen.
class AddDevice final : public DeviceFormPage
{
    Q_OBJECT

public:
    AddDevice(CubitProvider &cubits, const AppLocalizations &localizations, platform::plugins::Analytics &analytics,
              DevicePtr device = nullptr, std::optional<qint64> groupId = std::nullopt, QWidget *parent = nullptr,
              const DeviceFormPageStyle &style = styles::deviceFormPage);
};

// Changes the stored `device`, kept under its id.
class EditDevice final : public DeviceFormPage
{
    Q_OBJECT

public:
    EditDevice(CubitProvider &cubits, const AppLocalizations &localizations, platform::plugins::Analytics &analytics,
               DevicePtr device, QWidget *parent = nullptr, const DeviceFormPageStyle &style = styles::deviceFormPage);
};

} // namespace app
