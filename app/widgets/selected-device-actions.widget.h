#pragma once

#include "types/device.h"

#include <QFont>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

namespace platform::plugins {
class Analytics;
}

namespace app {

class AppLocalizations;
class CubitProvider;
class DeviceCommandsCubit;
class IconView;
class RaisedCard;
class TextLine;
struct AppTheme;

struct SelectedDeviceActionsStyle
{
    qreal titleSize;
    qreal titleGap; // below the title
    qreal spacing;  // between buttons and between rows
    qreal iconSize;
    qreal labelSize;
    QFont::Weight labelWeight;
    qreal buttonHorizontalPadding;
    qreal buttonVerticalPadding;
};

namespace styles {
inline constexpr SelectedDeviceActionsStyle selectedDeviceActions{
    .titleSize = 16,
    .titleGap = 10,
    .spacing = 10,
    .iconSize = 24,
    .labelSize = 12,
    .labelWeight = QFont::Thin,
    .buttonHorizontalPadding = 5,
    .buttonVerticalPadding = 15,
};
} // namespace styles

// "Quick actions": shutdown, reboot, sleep and lock of the selected device,
// four in a row when the longest label fits, otherwise two.
class SelectedDeviceActions final : public QWidget
{
    Q_OBJECT

public:
    struct Action
    {
        QString label;
        char32_t icon;
        QString event; // analytics
        void (DeviceCommandsCubit::*command)(DevicePtr);
    };

    SelectedDeviceActions(CubitProvider &cubits, const AppLocalizations &localizations,
                          platform::plugins::Analytics &analytics, QWidget *parent = nullptr,
                          const SelectedDeviceActionsStyle &style = styles::selectedDeviceActions);
    ~SelectedDeviceActions() override;

    // The four actions in the order they are shown.
    static QList<Action> actions(const AppLocalizations &localizations);

    // The widest of `labels` as one line at the labels' size and weight, in the
    // application's text font that draws them.
    static qreal widestLabel(const QStringList &labels, const SelectedDeviceActionsStyle &style);
    // 2 or 4: four only when a quarter of the width less the three gaps holds
    // the widest label with the button's own padding.
    static int buttonsPerRow(qreal maxWidth, qreal widestLabel, const SelectedDeviceActionsStyle &style);
    // The width of each button for that many per row.
    static qreal buttonWidth(qreal maxWidth, int perRow, const SelectedDeviceActionsStyle &style);

    int buttonsPerRow() const { return _perRow; }
    QList<RaisedCard *> buttons() const { return _buttons; }
    QList<TextLine *> labels() const { return _labels; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyTheme(const AppTheme &theme);
    void relayout();
    int buttonHeight() const;
    void tapped(int index);

    CubitProvider &_cubits;
    platform::plugins::Analytics &_analytics;
    const SelectedDeviceActionsStyle _style;
    const QList<Action> _actions;
    qreal _widest;
    int _perRow = 4;
    TextLine *_title;
    QList<RaisedCard *> _buttons;
    QList<IconView *> _icons;
    QList<TextLine *> _labels;
    DevicePtr _device; // the selection the block was last built with
};

} // namespace app
