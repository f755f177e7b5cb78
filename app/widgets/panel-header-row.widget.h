#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QAbstractButton;
class QLabel;

namespace app {

class CubitProvider;
struct AppTheme;

// Sizes of a panel page's title row.
struct PanelHeaderStyle
{
    int sideWidth;       // the back button, and the empty boxes that keep the title centred
    int iconSize;        // the back chevron
    qreal titleFontSize; // logical pixels
};

namespace styles {
inline constexpr PanelHeaderStyle panelHeader{.sideWidth = 30, .iconSize = 30, .titleFontSize = 21};
}

// The title row at the top of every device-panel page: a back button while the
// panel's page stack holds more than one page (an empty box otherwise), the
// title centred in the remaining width, then `trailing` (or an empty box).
// Whether there is a way back is decided when the row is made; the colours
// follow the theme.
class PanelHeaderRow final : public QWidget
{
    Q_OBJECT

public:
    PanelHeaderRow(CubitProvider &cubits, const QString &title, QWidget *trailing = nullptr, QWidget *parent = nullptr,
                   const PanelHeaderStyle &style = styles::panelHeader);

    // Null when the page has no way back.
    QAbstractButton *backButton() const;
    QLabel *titleLabel() const { return _title; }

private:
    void applyTheme(const AppTheme &theme);

    QPointer<QAbstractButton> _back;
    QLabel *_title = nullptr;
};

// The title row of a device-panel page (see PanelHeaderRow).
PanelHeaderRow *panelHeaderRow(CubitProvider &cubits, const QString &title, QWidget *trailing = nullptr,
                               QWidget *parent = nullptr);

} // namespace app
