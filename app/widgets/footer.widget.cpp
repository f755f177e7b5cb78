/*
 * Builds the home screen's bottom bar of two icon-and-label buttons, Menu and Guide, over a
 * one-pixel top line with a soft shadow. Footer creates both BottomBarButtons, lays them out in
 * two equal cells on resize, and recolours them and itself from every ThemeCubit state it
 * receives. A Menu click plays a selection haptic and opens the menu through MenuCubit. A Guide
 * click plays the same haptic, logs an analytics event and opens the website's guide section. Each
 * button paints its own pressed shade, icon and elided label, and takes clicks only inside its
 * rounded area.
 */
#include "widgets/footer.widget.h"

#include "constants/app-theme.h"
#include "cubit/menu_cubit/menu_cubit.h"
#include "cubit/theme_cubit/theme_cubit.h"
#include "factories/pelzu-website-url.factory.h"
#include "lang/app-localizations.h"
#include "main/cubit-provider.h"
#include "platform/bloc/Bloc.h"
#include "platform/plugins/analytics/Analytics.h"
#include "platform/plugins/haptics/Haptics.h"
#include "platform/plugins/url_opener/UrlOpener.h"
#include "widgets/app-fonts.h"
#include "widgets/material-icons.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace app {

namespace {

const QString openGuideEvent = QStringLiteral("open_wol_guide");
const QString guideFragment = QStringLiteral("#about");

} // namespace

BottomBarButton::BottomBarButton(char32_t icon, const QString &label, const FooterStyle &style, QWidget *parent)
    : QAbstractButton(parent)
    , _style(style)
    , _icon(icon)
    , _label(label)
{
    // The font is set here so that sizeHint and paintEvent both measure the label at the style's
    // label size.
    setFont(textFont(style.labelSize));
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(label);
}

void BottomBarButton::setColor(const QColor &color)
{
    _color = color;
    update();
}

// Height is padding, icon, gap and one text line: with the default style and a 14-pixel line, 2*4
// + 24 + 4 + 14 = 50.
QSize BottomBarButton::sizeHint() const
{
    const int height =
        2 * _style.buttonPadding + _style.iconSize + _style.iconGap + int(std::ceil(QFontMetricsF(font()).height()));
    return {_style.buttonWidth, height};
}

// Centred in whatever cell the footer gives: in a 150-wide cell the 80-wide area starts at x = 35;
// a cell narrower than 80 shrinks it.
QRect BottomBarButton::buttonRect() const
{
    const QSize size(std::min(_style.buttonWidth, width()), sizeHint().height());
    return QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

// Presses count only inside the rounded area, so taps in the empty part of the cell do nothing.
bool BottomBarButton::hitButton(const QPoint &pos) const
{
    return buttonRect().contains(pos);
}

void BottomBarButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const QRectF box = buttonRect();
    // The pressed shade is the icon colour at 0.12 opacity, so it follows the theme.
    if (isDown()) {
        QColor shade = _color;
        shade.setAlphaF(_style.pressedShade);
        painter.setPen(Qt::NoPen);
        painter.setBrush(shade);
        painter.drawRoundedRect(box, _style.buttonRadius, _style.buttonRadius);
    }
    const QRectF inner =
        box.adjusted(_style.buttonPadding, _style.buttonPadding, -_style.buttonPadding, -_style.buttonPadding);
    const QRectF iconBox(inner.center().x() - _style.iconSize / 2.0, inner.top(), _style.iconSize, _style.iconSize);
    paintMaterialIcon(painter, iconBox, _icon, _color);
    painter.setPen(_color);
    painter.setFont(font());
    const QRectF labelBox(inner.left(), iconBox.bottom() + _style.iconGap, inner.width(),
                          inner.bottom() - iconBox.bottom() - _style.iconGap);
    // Labels too wide for the inner box are cut with an ellipsis rather than wrapped.
    const QString shown = QFontMetricsF(font()).elidedText(_label, Qt::ElideRight, labelBox.width());
    painter.drawText(labelBox, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, shown);
}

Footer::Footer(CubitProvider &cubits, const AppLocalizations &localizations, platform::plugins::Analytics &analytics,
               QWidget *parent, const FooterStyle &style)
    : QWidget(parent)
    , _cubits(cubits)
    , _analytics(analytics)
    , _style(style)
    , _menu(new BottomBarButton(icons::menu, localizations.menuButton(), _style, this))
    , _guide(new BottomBarButton(icons::guide, localizations.guideButton(), _style, this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(_menu, &QAbstractButton::clicked, this, [this] {
        _cubits.haptics().selectionClick();
        _cubits.get<MenuCubit>().setIsOpen(true);
    });
    connect(_guide, &QAbstractButton::clicked, this, [this] {
        _cubits.haptics().selectionClick();
        _launchGuide();
    });
    // Every theme state repaints the bar and both buttons through applyTheme.
    platform::bloc::builder(_cubits.get<ThemeCubit>(), this,
                            [this](const ThemeState &state) { applyTheme(state.theme); });
}

void Footer::_launchGuide()
{
    _analytics.logEvent(openGuideEvent);
    // The guide is the website URL with the about fragment appended.
    platform::plugins::openLink(_cubits.urlOpener(), PelzuWebsiteUrlFactory::url() + guideFragment);
}

// Default width 2*55 + 2*80 + 12 = 282; the height adds the line, the padded button row and the
// navigation-bar inset.
QSize Footer::sizeHint() const
{
    const int row = 2 * _style.rowVerticalPadding + _menu->sizeHint().height();
    return {2 * _style.rowHorizontalPadding + 2 * _style.buttonWidth + _style.buttonGap,
            _style.lineHeight + row + _navBarInset(_style)};
}

// At width 400: inner = 400 - 110 - 12 = 278, each cell 139, Guide at x = 206; an odd inner gives
// Guide the extra pixel, and std::max keeps a very narrow bar from going negative.
void Footer::resizeEvent(QResizeEvent *)
{
    // Two equal cells between the side padding, 12 apart; each button centred in its cell.
    const int top = _style.lineHeight + _style.rowVerticalPadding;
    const int inner = std::max(0, width() - 2 * _style.rowHorizontalPadding - _style.buttonGap);
    const int cell = inner / 2;
    const int height = _menu->sizeHint().height();
    _menu->setGeometry(_style.rowHorizontalPadding, top, cell, height);
    _guide->setGeometry(_style.rowHorizontalPadding + cell + _style.buttonGap, top, inner - cell, height);
}

// The shadow is the text colour at 0.3 opacity; paintEvent halves that again for its blurred edge.
void Footer::applyTheme(const AppTheme &theme)
{
    _fill = theme.footerColor;
    _line = theme.backgroundColor;
    _shadow = theme.textColor;
    _shadow.setAlphaF(_style.lineShadowOpacity);
    _menu->setColor(theme.textColor);
    _guide->setColor(theme.textColor);
    update();
}

// Order matters: the wide half-alpha band first, then the full shadow over it, then the line last
// so it sits on top; by default the shadow covers y 2–3 and the blur y 1–4.
void Footer::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), _fill);
    // The line's shadow: offset down, blurred over a pixel on each side.
    const QRectF line(0, 0, width(), _style.lineHeight);
    const QRectF shadow = line.translated(0, _style.lineShadowOffset);
    QColor soft = _shadow;
    soft.setAlphaF(_shadow.alphaF() / 2);
    painter.fillRect(shadow.adjusted(0, -_style.lineShadowBlur, 0, _style.lineShadowBlur), soft);
    painter.fillRect(shadow, _shadow);
    painter.fillRect(line, _line);
}

} // namespace app
