#pragma once

#include <QMargins>
#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace app {

class CubitProvider;
class PanelHeaderRow;

// The frame every device-panel page shares.
struct PanelPageStyle
{
    QMargins headerPadding; // around the drag handle and the title row
    int handleGap;          // under the drag handle
    int dividerHeight;      // the line under the header
};

namespace styles {
inline const PanelPageStyle panelPage{.headerPadding = QMargins(20, 10, 20, 20), .handleGap = 10, .dividerHeight = 1};
}

// A device-panel page: the drag handle and title row, a divider in the
// theme's divider colour, then the page's own body, which fills the rest.
// The page paints no background: the panel's sheet shows through.
class PanelPage : public QWidget
{
    Q_OBJECT

public:
    PanelPage(CubitProvider &cubits, const QString &title, QWidget *trailing = nullptr, QWidget *parent = nullptr,
              const PanelPageStyle &style = styles::panelPage);

    PanelHeaderRow *header() const { return _header; }
    QWidget *divider() const { return _divider; }
    // The title row's trailing control, if the page gave one.
    QWidget *trailing() const { return _trailing; }

protected:
    // Where the page puts its body, under the divider.
    QVBoxLayout *body() const { return _body; }
    CubitProvider &cubits() const { return _cubits; }

private:
    CubitProvider &_cubits;
    PanelHeaderRow *_header;
    QWidget *_divider;
    QWidget *_trailing;
    QVBoxLayout *_body;
};

} // namespace app
