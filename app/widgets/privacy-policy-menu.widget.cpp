/*
 * Builds the privacy consent sheet, a bottom SlideOverlay whose starting state is the cubit's
 * isOpen, and wires it to PrivacyPolicyCubit. While the status is REQUIRED, one layout shows
 * Accept and Decline and hides the close row and the switch. For any other status it shows the
 * close button and a consent switch instead. Opening and closing follow isOpen through a listener
 * posted to the event loop, and each slide logs analytics. Accept, Decline and close set isOpen to
 * false; Accept, Decline and the switch set the status.
 */
#include "widgets/privacy-policy-menu.widget.h"

#include "constants/app-colors.h"
#include "cubit/menu_cubit/menu_cubit.h"
#include "cubit/privacy_policy_cubit/privacy_policy_cubit.h"
#include "cubit/theme_cubit/theme_cubit.h"
#include "factories/pelzu-website-url.factory.h"
#include "lang/app-localizations.h"
#include "main/cubit-provider.h"
#include "platform/bloc/Bloc.h"
#include "platform/plugins/analytics/Analytics.h"
#include "platform/plugins/haptics/Haptics.h"
#include "platform/plugins/url_opener/UrlOpener.h"
#include "platform/ui/FadingEdgeScrollArea.h"
#include "platform/ui/FadingEdges.h"
#include "platform/ui/MaxWidthLayout.h"
#include "widgets/app-fonts.h"
#include "widgets/app-switch.widget.h"
#include "widgets/gradient-button.widget.h"
#include "widgets/icon-button.widget.h"
#include "widgets/markdown-text.widget.h"
#include "widgets/material-icons.h"
#include "widgets/overlay-buttons.h"
#include "widgets/svg-image.widget.h"
#include "widgets/text-button.widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QUrl>
#include <QVBoxLayout>

namespace app {

namespace {

// The first is the image resource. The rest are analytics event and screen names; the last two
// record which screen shows again after the sheet closes.
const QString privacyImage = QStringLiteral(":/assets/img/privacy-policy.svg");
const QString openEvent = QStringLiteral("open_privacy_consent");
const QString acceptedEvent = QStringLiteral("privacy_consent_accepted");
const QString declinedEvent = QStringLiteral("privacy_consent_declined");
const QString sheetScreen = QStringLiteral("PrivacyConsentMenu");
const QString menuScreen = QStringLiteral("SlideOutMenu");
const QString homeScreen = QStringLiteral("Home");

} // namespace

PrivacyPolicyMenu::PrivacyPolicyMenu(CubitProvider &cubits, const AppLocalizations &localizations, QWidget *parent,
                                     const PrivacyPolicyMenuStyle &style)
    : SlideOverlay(From::Bottom, cubits.get<PrivacyPolicyCubit>().state().isOpen, parent)
    , _cubits(cubits)
    , _localizations(localizations)
    , _style(style)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // The close row sits outside the scroll area, so it stays fixed while the text scrolls.
    _closeRow = new QWidget;
    auto *closeLayout = new QHBoxLayout(_closeRow);
    closeLayout->setContentsMargins(style.closeLeft, 0, 0, 0);
    _close = new IconButton(icons::close, style.closeBox, style.closeIconSize);
    closeLayout->addWidget(_close);
    closeLayout->addStretch();
    outer->addWidget(_closeRow);

    // The fades blend into the background colour, and applyTheme updates them when the theme
    // changes.
    _scroll = new platform::ui::FadingEdgeScrollArea(_theme.backgroundColor);
    outer->addWidget(_scroll, 1);

    auto *content = new QWidget;
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    auto *column = new QWidget;
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // MaxWidthLayout caps the column at contentMaxWidth. The stretches above and below centre it
    // vertically when the content is shorter than the viewport.
    auto *box = new QWidget;
    (new platform::ui::MaxWidthLayout(box, style.contentMaxWidth))->setWidget(column);
    contentLayout->addStretch();
    contentLayout->addWidget(box);
    contentLayout->addStretch();
    _scroll->setWidget(content);
    content->setAutoFillBackground(false); // the sheet's own background shows through

    _image = new SvgImage(privacyImage, qreal(style.contentMaxWidth));
    columnLayout->addWidget(_image);
    columnLayout->addSpacing(style.gapLarge);
    _title = new MarkdownText(localizations.privacyTitle(), MarkdownStyle{});
    columnLayout->addWidget(_title);
    columnLayout->addSpacing(style.gapTitle);
    // The address keeps only the scheme, host and port of the website URL, with the policy path,
    // and is inserted into the translated text.
    const QString policy = privacyPolicyUrl(PelzuWebsiteUrlFactory::url());
    _text = new MarkdownText(localizations.privacyText(policy), MarkdownStyle{});
    // The cursor is set on the whole text block; links are still reported through linkTapped.
    _text->setCursor(Qt::ArrowCursor);
    columnLayout->addWidget(_text);
    columnLayout->addSpacing(style.gapLarge);
    _note = new QLabel(localizations.privacyNotRequired());
    _note->setWordWrap(true);
    _note->setAlignment(Qt::AlignHCenter);
    _note->setFont(textFont(style.noteFontSize, QFont::Bold));
    columnLayout->addWidget(_note);
    columnLayout->addSpacing(style.gapLarge);

    // Accept and Decline share one container so showStatus can hide them together.
    _decision = new QWidget;
    auto *decisionLayout = new QVBoxLayout(_decision);
    decisionLayout->setContentsMargins(0, 0, 0, 0);
    decisionLayout->setSpacing(0);
    _accept = new GradientButton(localizations.acceptButton(), nullptr, styles::overlayGradientButton);
    decisionLayout->addWidget(_accept, 0, Qt::AlignHCenter);
    decisionLayout->addSpacing(style.gapLarge);
    _decline = new TextButton(localizations.declineButton(), _theme.secondaryTextColor, style.bodyFontSize, {});
    decisionLayout->addWidget(_decline, 0, Qt::AlignHCenter);
    columnLayout->addWidget(_decision);

    _switchRow = new QWidget;
    auto *switchLayout = new QHBoxLayout(_switchRow);
    switchLayout->setContentsMargins(0, 0, 0, 0);
    switchLayout->setSpacing(style.switchGap);
    _switchLabel = new QLabel(localizations.privacyConsentCheckbox());
    _switchLabel->setWordWrap(true);
    _switchLabel->setFont(textFont(style.bodyFontSize));
    _switch = new AppSwitch;
    switchLayout->addStretch();
    switchLayout->addWidget(_switchLabel, 1);
    switchLayout->addWidget(_switch);
    switchLayout->addStretch();
    columnLayout->addWidget(_switchRow);
    columnLayout->addSpacing(style.gapLarge);

    connect(_close, &QAbstractButton::clicked, this, [this] {
        _cubits.haptics().selectionClick();
        _cubits.get<PrivacyPolicyCubit>().setIsOpen(false);
    });
    connect(_accept, &QAbstractButton::clicked, this, &PrivacyPolicyMenu::accept);
    connect(_decline, &QAbstractButton::clicked, this, &PrivacyPolicyMenu::decline);
    connect(_switch, &QAbstractButton::toggled, this, &PrivacyPolicyMenu::switched);
    // Links in the text open through the URL opener plugin.
    connect(_text, &MarkdownText::linkTapped, this,
            [this](const QString &target) { platform::plugins::openLink(_cubits.urlOpener(), target); });

    namespace bloc = platform::bloc;
    auto &consent = _cubits.get<PrivacyPolicyCubit>();
    bloc::builder(_cubits.get<ThemeCubit>(), this, [this](const ThemeState &state) { applyTheme(state.theme); });
    // `first` lets the first status set the switch without animation; every later change animates.
    bool first = true;
    bloc::builder(consent, this, [this, first](const PrivacyPolicyState &state) mutable {
        showStatus(state.status);
        _switch->setOn(state.status == PrivacyPolicyStatus::ACCEPTED, first ? Motion::Jump : Motion::Animate);
        first = false;
    });
    // Reacts once the tap that changed the state has finished, as the toolkit would.
    bloc::listener(consent, this, [this](const PrivacyPolicyState &state) {
        // isOpen is copied into the queued call, so the slide follows the value at the time of the
        // change, not at the time the call runs.
        QMetaObject::invokeMethod(
            this, [this, open = state.isOpen] { open ? _openMenu() : _closeMenu(); }, Qt::QueuedConnection);
    });
}

PrivacyPolicyMenu::~PrivacyPolicyMenu() = default;

// Keeps the scheme, host and port of websiteUrl, replaces the path with /privacy-policy, and drops
// any query and fragment.
QString PrivacyPolicyMenu::privacyPolicyUrl(const QString &websiteUrl)
{
    QUrl url(websiteUrl);
    url.setPath(QStringLiteral("/privacy-policy"));
    url.setQuery(QString());
    url.setFragment(QString());
    return url.toString();
}

void PrivacyPolicyMenu::_openMenu()
{
    _cubits.analytics().logEvent(openEvent);
    _cubits.analytics().logScreenView(sheetScreen);
    slideIn();
}

void PrivacyPolicyMenu::_closeMenu()
{
    slideOut();
    // Logs the screen the user returns to: the slide-out menu if it is still open, otherwise Home.
    const bool menuOpen = _cubits.get<MenuCubit>().state()->isOpen;
    _cubits.analytics().logScreenView(menuOpen ? menuScreen : homeScreen);
}

void PrivacyPolicyMenu::showStatus(PrivacyPolicyStatus status)
{
    // Any status other than REQUIRED counts as already answered, so the sheet offers the close
    // button and the switch instead of the choice.
    const bool asked = status != PrivacyPolicyStatus::REQUIRED;
    _closeRow->setVisible(asked);
    _decision->setVisible(!asked);
    _switchRow->setVisible(asked);
}

void PrivacyPolicyMenu::applyTheme(const AppTheme &theme)
{
    // Stored so that paintEvent fills the background in this colour.
    _theme = theme;
    const QColor brand = QColor::fromRgba(colors::brandBlue);
    // Bold text in the title takes the brand colour, and the rest takes the theme's text colour.
    _title->setMarkdownStyle(MarkdownStyle{
        .fontSize = _style.titleFontSize, .color = theme.textColor, .boldColor = brand, .linkColor = brand});
    _text->setMarkdownStyle(MarkdownStyle{
        .fontSize = _style.bodyFontSize, .color = theme.secondaryTextColor, .boldColor = {}, .linkColor = brand});
    QPalette palette = _note->palette();
    palette.setColor(QPalette::WindowText, theme.secondaryTextColor);
    _note->setPalette(palette);
    palette.setColor(QPalette::WindowText, theme.textColor);
    _switchLabel->setPalette(palette);
    _close->setColor(theme.textColor);
    _decline->setColor(theme.secondaryTextColor);
    // Jump makes the fades change colour at once along with the sheet.
    _scroll->fadingEdges()->setBackground(theme.backgroundColor, Motion::Jump);
    // Repaints the sheet's background in the new colour.
    update();
}

void PrivacyPolicyMenu::accept()
{
    auto &consent = _cubits.get<PrivacyPolicyCubit>();
    _cubits.haptics().selectionClick();
    // isOpen is cleared before the status is stored, and the listener slides the sheet out on a
    // later turn of the event loop.
    consent.setIsOpen(false);
    _cubits.analytics().logEvent(acceptedEvent);
    consent.setPrivacyPolicyStatus(PrivacyPolicyStatus::ACCEPTED);
}

void PrivacyPolicyMenu::decline()
{
    auto &consent = _cubits.get<PrivacyPolicyCubit>();
    _cubits.haptics().selectionClick();
    consent.setIsOpen(false);
    _cubits.analytics().logEvent(declinedEvent);
    consent.setPrivacyPolicyStatus(PrivacyPolicyStatus::DECLINED);
}

// Unlike Accept and Decline, the switch leaves isOpen alone, so the sheet stays open while the
// status changes.
void PrivacyPolicyMenu::switched(bool on)
{
    _cubits.analytics().logEvent(on ? acceptedEvent : declinedEvent);
    _cubits.get<PrivacyPolicyCubit>().setPrivacyPolicyStatus(on ? PrivacyPolicyStatus::ACCEPTED
                                                                : PrivacyPolicyStatus::DECLINED);
}

// Paints an opaque background in the stored theme colour behind every child, including the scroll
// content, which does not fill its own.
void PrivacyPolicyMenu::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), _theme.backgroundColor);
}

} // namespace app
