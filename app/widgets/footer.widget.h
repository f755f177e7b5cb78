#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QString>
#include <QWidget>

namespace platform::plugins {
class Analytics;
}

namespace app {

class AppLocalizations;
class CubitProvider;
struct AppTheme;

struct FooterStyle
{
    int buttonWidth;
    qreal buttonRadius;
    int buttonPadding;
    int iconSize;
    int iconGap; // between icon and label
    qreal labelSize;
    int rowHorizontalPadding;
    int rowVerticalPadding;
    int buttonGap;
    int lineHeight;
    qreal lineShadowOpacity; // of the text colour
    qreal lineShadowOffset;
    qreal lineShadowBlur;
    qreal pressedShade; // opacity of the button colour over a pressed button
    int contentHeight;  // what the home content leaves for the footer, less the inset
    int navBarInset;
};

namespace styles {
inline constexpr FooterStyle footer{
    .buttonWidth = 80,
    .buttonRadius = 12,
    .buttonPadding = 4,
    .iconSize = 24,
    .iconGap = 4,
    .labelSize = 11,
    .rowHorizontalPadding = 55,
    .rowVerticalPadding = 10,
    .buttonGap = 12,
    .lineHeight = 1,
    .lineShadowOpacity = 0.3,
    .lineShadowOffset = 2,
    .lineShadowBlur = 1,
    .pressedShade = 0.12,
    .contentHeight = 80,
    .navBarInset = 12,
};
} // namespace styles

// One footer button: an icon over a one-line label, 80 wide, rounded.
class BottomBarButton final : public QAbstractButton
{
    Q_OBJECT

public:
    BottomBarButton(char32_t icon, const QString &label, const FooterStyle &style, QWidget *parent = nullptr);

    void setColor(const QColor &color);
    const QColor &color() const { return _color; }
    char32_t icon() const { return _icon; }
    const QString &label() const { return _label; }
    // The rounded button area, centred in the widget.
    QRect buttonRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    const FooterStyle &_style;
    char32_t _icon;
    QString _label;
    QColor _color;
};

// The bar at the bottom of the home screen: Menu and Guide.
class Footer final : public QWidget
{
    Q_OBJECT

public:
    Footer(CubitProvider &cubits, const AppLocalizations &localizations, platform::plugins::Analytics &analytics,
           QWidget *parent = nullptr, const FooterStyle &style = styles::footer);

    // What the home content leaves free at the bottom for the footer: 92.
    static int totalHeight(const FooterStyle &style = styles::footer)
    {
        return style.contentHeight + _navBarInset(style);
    }
    static int _navBarInset(const FooterStyle &style = styles::footer) { return style.navBarInset; }

    // Logs the event and opens the website's guide section when the opener can.
    void _launchGuide();

    BottomBarButton *menuButton() const { return _menu; }
    BottomBarButton *guideButton() const { return _guide; }
    const QColor &fillColor() const { return _fill; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyTheme(const AppTheme &theme);

    CubitProvider &_cubits;
    platform::plugins::Analytics &_analytics;
    const FooterStyle _style;
    BottomBarButton *_menu;
    BottomBarButton *_guide;
    QColor _fill;
    QColor _line;
    QColor _shadow;
};

} // namespace app
