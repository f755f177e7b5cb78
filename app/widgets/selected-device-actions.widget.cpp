/*
 * Builds a titled block of four device-command buttons and places them by hand in resizeEvent, not
 * through a layout. The constructor measures the widest label once; buttonsPerRow turns that and a
 * width into four or two per row, and heightForWidth, sizeHint and relayout all use the same rule,
 * so the size hints match the geometry. The theme and the selected device come from cubit
 * builders. A tap logs the action's analytics event, plays a haptic click and calls the action's
 * DeviceCommandsCubit member with the last stored device.
 */
#include "widgets/selected-device-actions.widget.h"

#include "constants/app-theme.h"
#include "cubit/device_commands_cubit/device_commands_cubit.h"
#include "cubit/device_cubit/device_cubit.h"
#include "cubit/theme_cubit/theme_cubit.h"
#include "lang/app-localizations.h"
#include "main/cubit-provider.h"
#include "platform/bloc/Bloc.h"
#include "platform/plugins/analytics/Analytics.h"
#include "platform/plugins/haptics/Haptics.h"
#include "widgets/app-fonts.h"
#include "widgets/card-pieces.widget.h"
#include "widgets/material-icons.h"

#include <QBoxLayout>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace app {

namespace {

// Shown as it stands in every language.
const QString quickActionsTitle = QStringLiteral("Quick actions");

} // namespace

SelectedDeviceActions::SelectedDeviceActions(CubitProvider &cubits, const AppLocalizations &localizations,
                                             platform::plugins::Analytics &analytics, QWidget *parent,
                                             const SelectedDeviceActionsStyle &style)
    : QWidget(parent)
    , _cubits(cubits)
    , _analytics(analytics)
    , _style(style)
    , _actions(actions(localizations))
{
    QStringList labelTexts;
    for (const Action &action : _actions)
        labelTexts.append(action.label);
    // Measured once here and reused by every size and layout computation below.
    _widest = widestLabel(labelTexts, _style);

    _title = new TextLine(_style.titleSize, this);
    _title->setText(quickActionsTitle);
    for (int i = 0; i < _actions.size(); ++i) {
        auto *button = new RaisedCard(this);
        auto *column = new QVBoxLayout(button);
        QMargins margins = button->contentMargins();
        margins.setLeft(int(_style.buttonHorizontalPadding));
        margins.setRight(int(_style.buttonHorizontalPadding));
        margins.setTop(int(_style.buttonVerticalPadding));
        // Left, right and top become the style's padding. The bottom swaps only the card's own
        // padding for the style's, so anything else contentMargins reserves below stays. For
        // example, a bottom margin of 20 with padding 12 becomes 20 - 12 + 15 = 23.
        margins.setBottom(margins.bottom() - button->style().padding.toMargins().bottom() +
                          int(_style.buttonVerticalPadding));
        column->setContentsMargins(margins);
        column->setSpacing(0);
        // The icon and label start without a parent; adding them to the button's layout reparents
        // them into the button.
        auto *icon = new IconView(_actions[i].icon, _style.iconSize);
        auto *label = new TextLine(_style.labelSize, nullptr, _style.labelWeight);
        label->setText(_actions[i].label);
        label->setElide(false);
        label->setCentered(true);
        column->addWidget(icon, 0, Qt::AlignHCenter);
        column->addWidget(label);
        // The index is captured, so _actions, _buttons, _icons and _labels must keep the same
        // order.
        connect(button, &QAbstractButton::clicked, this, [this, i] { tapped(i); });
        _buttons.append(button);
        _icons.append(icon);
        _labels.append(label);
    }

    namespace bloc = platform::bloc;
    bloc::builder(_cubits.get<ThemeCubit>(), this, [this](const ThemeState &state) { applyTheme(state.theme); });
    // Only remembers the selection for tapped; the buttons look the same whatever is selected.
    bloc::builder(_cubits.get<DeviceCubit>(), this,
                  [this](const DeviceState &state) { _device = state.selectedDevice; });
}

SelectedDeviceActions::~SelectedDeviceActions() = default;

QList<SelectedDeviceActions::Action> SelectedDeviceActions::actions(const AppLocalizations &localizations)
{
    return {
        {localizations.shutdownAction(), icons::powerOff, QStringLiteral("shutdown_device"),
         &DeviceCommandsCubit::shutdownDevice},
        {localizations.rebootAction(), icons::restart, QStringLiteral("reboot_device"),
         &DeviceCommandsCubit::rebootDevice},
        {localizations.sleepAction(), icons::sleep, QStringLiteral("sleep_device"), &DeviceCommandsCubit::sleepDevice},
        {localizations.lockAction(), icons::lock, QStringLiteral("lock_device"), &DeviceCommandsCubit::lockDevice},
    };
}

qreal SelectedDeviceActions::widestLabel(const QStringList &labels, const SelectedDeviceActionsStyle &style)
{
    // Measured in the font the labels are drawn in, so the choice follows what is seen.
    const QFontMetricsF metrics(textFont(style.labelSize, style.labelWeight));
    qreal widest = 0;
    for (const QString &label : labels)
        widest = std::max(widest, metrics.horizontalAdvance(label));
    return widest;
}

int SelectedDeviceActions::buttonsPerRow(qreal maxWidth, qreal widestLabel, const SelectedDeviceActionsStyle &style)
{
    // With the default style and a width of 300: (300 - 30) / 4 = 67.5. A widest label of 60 needs
    // 60 + 10 = 70, so two per row; a label of 57 needs 67, so four.
    return (maxWidth - 3 * style.spacing) / 4 < widestLabel + 2 * style.buttonHorizontalPadding ? 2 : 4;
}

qreal SelectedDeviceActions::buttonWidth(qreal maxWidth, int perRow, const SelectedDeviceActionsStyle &style)
{
    // For example, 300 wide with two per row: (300 - 10) / 2 = 145.
    return (maxWidth - (perRow - 1) * style.spacing) / perRow;
}

int SelectedDeviceActions::buttonHeight() const
{
    // All buttons share one height, taken from the first card's hint; it is zero only when there
    // are no buttons.
    return _buttons.isEmpty() ? 0 : _buttons.first()->sizeHint().height();
}

int SelectedDeviceActions::heightForWidth(int width) const
{
    const int perRow = buttonsPerRow(width, _widest, _style);
    // Ceiling division: four buttons make two rows at two per row and one row at four.
    const int rows = int((_buttons.size() + perRow - 1) / perRow);
    return _title->sizeHint().height() + int(_style.titleGap) + rows * buttonHeight() +
           std::max(0, rows - 1) * int(_style.spacing);
}

QSize SelectedDeviceActions::sizeHint() const
{
    // The narrowest width that still yields four per row: four padded widest labels, each rounded
    // up, plus three gaps.
    const int width = 4 * int(std::ceil(_widest + 2 * _style.buttonHorizontalPadding)) + 3 * int(_style.spacing);
    return {width, heightForWidth(width)};
}

QSize SelectedDeviceActions::minimumSizeHint() const
{
    // At width zero the quarter is negative, so buttonsPerRow picks two; the minimum height is
    // therefore the two-row height.
    return {0, heightForWidth(0)};
}

void SelectedDeviceActions::resizeEvent(QResizeEvent *)
{
    relayout();
}

void SelectedDeviceActions::relayout()
{
    const qreal maxWidth = width();
    // Cached so the public buttonsPerRow() reports the current arrangement.
    _perRow = buttonsPerRow(maxWidth, _widest, _style);
    const qreal buttonWide = buttonWidth(maxWidth, _perRow, _style);
    const int titleHeight = _title->sizeHint().height();
    _title->setGeometry(0, 0, width(), titleHeight);
    const int height = buttonHeight();
    for (int i = 0; i < _buttons.size(); ++i) {
        const int row = i / _perRow;
        const int column = i % _perRow;
        const qreal left = column * (buttonWide + _style.spacing);
        const int top = titleHeight + int(_style.titleGap) + row * (height + int(_style.spacing));
        // Whole pixels that still add up to the full width.
        const int x0 = int(std::round(left));
        // Both edges are rounded from the exact positions, so neighbouring buttons meet without
        // gaps and the last one ends at the full width.
        const int x1 = int(std::round(left + buttonWide));
        _buttons[i]->setGeometry(x0, top, x1 - x0, height);
    }
}

void SelectedDeviceActions::applyTheme(const AppTheme &theme)
{
    _title->setColor(theme.textColor);
    for (RaisedCard *button : _buttons)
        button->setColors(theme.cardColor, theme.textColor);
    for (IconView *icon : _icons)
        icon->setColor(theme.textColor);
    for (TextLine *label : _labels)
        label->setColor(theme.textColor);
}

void SelectedDeviceActions::tapped(int index)
{
    const Action &action = _actions[index];
    // Order: analytics, haptic click, then the command through its member pointer with the stored
    // selection.
    _analytics.logEvent(action.event);
    _cubits.haptics().selectionClick();
    (_cubits.get<DeviceCommandsCubit>().*action.command)(_device);
}

} // namespace app
