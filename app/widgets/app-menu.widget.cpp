/*
 * Builds the slide-out menu: a close button, logo, title, a scrolling column of entry buttons and
 * the version line, and wires each entry to a cubit action, a link or the store review.
 * MenuCubit's state drives sliding in and out, with analytics logged each way, and ThemeCubit's
 * state recolours every part. The review row stays hidden until an availability question answers
 * yes; each question is numbered and only the latest one's answer is applied. Entry actions that
 * return tasks run detached, and their failures are only logged.
 */
#include "widgets/app-menu.widget.h"

#include "cubit/menu_cubit/menu_cubit.h"
#include "cubit/privacy_policy_cubit/privacy_policy_cubit.h"
#include "cubit/theme_cubit/theme_cubit.h"
#include "factories/pelzu-website-url.factory.h"
#include "lang/app-localizations.h"
#include "main/cubit-provider.h"
#include "platform/bloc/Bloc.h"
#include "platform/coro/StartDetached.h"
#include "platform/plugins/analytics/Analytics.h"
#include "platform/plugins/haptics/Haptics.h"
#include "platform/plugins/store_review/StoreReview.h"
#include "platform/plugins/url_opener/UrlOpener.h"
#include "platform/ui/FadingEdgeScrollArea.h"
#include "platform/ui/FadingEdges.h"
#include "widgets/app-fonts.h"
#include "widgets/icon-button.widget.h"
#include "widgets/material-icons.h"
#include "widgets/overwrite-existing-devices-dialog.widget.h"
#include "widgets/svg-image.widget.h"
#include "widgets/text-button.widget.h"

#include <QCoro/QCoroTask>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLoggingCategory>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <exception>

#ifndef PELZU_APP_VERSION
#error "PELZU_APP_VERSION comes from the project's version"
#endif

Q_LOGGING_CATEGORY(lcAppMenu, "pelzu.menu")

namespace app {

namespace {

const QString menuLogo = QStringLiteral(":/assets/img/menu_icon.svg");
const QString companionName = QStringLiteral("Pelzu Companion");
const QString companionFragment = QStringLiteral("#pelzu-companion");
const QString openMenuEvent = QStringLiteral("open_slide_out_menu");
const QString closeMenuEvent = QStringLiteral("close_slide_out_menu");
const QString launchEvent = QStringLiteral("menu_launch_website");
const QString menuScreen = QStringLiteral("SlideOutMenu");
const QString homeScreen = QStringLiteral("Home");
const QString versionPrefix = QStringLiteral("V ");

// Runs the availability question; only the latest one's answer shows or hides the row.
QCoro::Task<> askAvailability(QPointer<AppMenu> menu, std::shared_ptr<platform::plugins::StoreReview> review,
                              std::function<void(bool)> answer)
{
    // A failed question counts as not available, so the row is hidden rather than left as it was.
    bool available = false;
    try {
        available = co_await review->isAvailable();
    } catch (const std::exception &error) {
        qCDebug(lcAppMenu) << "store review availability unknown:" << error.what();
    }
    // The menu may be destroyed while the question runs; the QPointer is then null and the
    // callback, which uses the menu, is skipped.
    if (menu)
        answer(available);
}

// Started by a menu entry and not waited for; a failure only ends it.
void startIgnoringFailure(QCoro::Task<> task, const QObject *context)
{
    // The wrapper catches the task's exception inside its own coroutine, so a failing import or
    // export ends with a debug line; the menu is passed along as context.
    platform::coro::startDetached(
        [](QCoro::Task<> action) -> QCoro::Task<> {
            try {
                co_await std::move(action);
            } catch (const std::exception &error) {
                qCDebug(lcAppMenu) << "menu action ended:" << error.what();
            }
        }(std::move(task)),
        context, lcAppMenu);
}

} // namespace

AppMenu::AppMenu(CubitProvider &cubits, const AppLocalizations &localizations,
                 std::shared_ptr<platform::plugins::StoreReview> storeReview, QWidget *parent,
                 const AppMenuStyle &style)
    : SlideOverlay(From::Left, false, parent)
    , _cubits(cubits)
    , _localizations(localizations)
    , _inAppReview(std::move(storeReview))
    , _style(style)
{
    // Checked up front because the review entry and askForReview use the pointer without testing
    // it.
    if (!_inAppReview)
        throw std::invalid_argument("AppMenu needs the store review");

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *closeRow = new QHBoxLayout;
    closeRow->setContentsMargins(style.closeLeft, 0, 0, 0);
    _close = new IconButton(icons::close, style.closeBox, style.closeIconSize);
    closeRow->addWidget(_close);
    closeRow->addStretch();
    outer->addLayout(closeRow);

    _logo = new SvgImage(menuLogo, style.logoWidth);
    outer->addWidget(_logo, 0, Qt::AlignHCenter);
    outer->addSpacing(style.titleTop);
    _title = new QLabel(localizations.appTitle());
    _title->setFont(textFont(style.titleFontSize));
    _title->setAlignment(Qt::AlignHCenter);
    outer->addWidget(_title);
    outer->addSpacing(style.titleBottom);

    // The fade colour starts invalid; applyTheme sets it to the theme's background.
    _scroll = new platform::ui::FadingEdgeScrollArea(QColor());
    _entryColumn = new QWidget;
    auto *entries = new QVBoxLayout(_entryColumn);
    entries->setContentsMargins(0, 0, 0, 0);
    entries->setSpacing(0);
    _scroll->setWidget(_entryColumn);
    _entryColumn->setAutoFillBackground(false);
    outer->addWidget(_scroll, 1);

    // The base address is read once and copied into the two website entries' lambdas.
    const QString website = PelzuWebsiteUrlFactory::url();
    addEntry(localizations.importEntry(), [this] {
        // A new dialog is made for each import with the theme in force at the click, and handed to
        // importDevices as a shared pointer.
        const auto dialog = std::make_shared<WidgetOverwriteExistingDevicesDialog>(this, _localizations, _theme);
        startIgnoringFailure(_cubits.get<MenuCubit>().importDevices(dialog), this);
    });
    addEntry(localizations.exportEntry(),
             [this] { startIgnoringFailure(_cubits.get<MenuCubit>().exportDevices(), this); });
    // The companion entry opens the base address followed by the companion fragment.
    addEntry(companionName, [this, website] { _launchWebsite(website + companionFragment); });
    addEntry(localizations.appWebsiteEntry(), [this, website] { _launchWebsite(website); });
    _review =
        addEntry(localizations.reviewEntry(), [this] { startIgnoringFailure(_inAppReview->openStoreListing(), this); });
    // The row, not just the button, is hidden so its padding goes with it; askForReview shows it
    // once the store says a review is available.
    _reviewRow = _review->parentWidget();
    _reviewRow->hide();
    // The consent entry only sets the cubit's open flag; no task is started.
    addEntry(localizations.privacyConsentEntry(), [this] { _cubits.get<PrivacyPolicyCubit>().setIsOpen(true); });
    entries->addStretch();

    _version = new QLabel(versionPrefix + applicationVersion());
    _version->setFont(textFont(style.versionFontSize));
    _version->setAlignment(Qt::AlignHCenter);
    _version->setContentsMargins(0, style.versionPadding, 0, style.versionPadding);
    outer->addWidget(_version);

    // Closing only tells MenuCubit; the listener below then slides the menu out.
    connect(_close, &QAbstractButton::clicked, this, [this] {
        _cubits.haptics().selectionClick();
        _cubits.get<MenuCubit>().setIsOpen(false);
    });

    namespace bloc = platform::bloc;
    bloc::builder(_cubits.get<ThemeCubit>(), this, [this](const ThemeState &state) { applyTheme(state.theme); });
    // The menu moves only through this listener, whichever code changed MenuCubit's open state.
    bloc::listener(_cubits.get<MenuCubit>(), this,
                   [this](const bloc::StatePtr<MenuState> &state) { state->isOpen ? _openMenu() : _closeMenu(); });
    // The first question, asked at construction, can reveal the review row before the menu is ever
    // opened.
    askForReview();
}

AppMenu::~AppMenu() = default;

// Comes from the build-time macro; the #error above stops the build when it is not defined.
QString AppMenu::applicationVersion()
{
    return QStringLiteral(PELZU_APP_VERSION);
}

TextButton *AppMenu::addEntry(const QString &text, std::function<void()> action)
{
    // Each entry is a centred button in its own row appended to the scroll column, so entries
    // appear in call order, which entries() reports.
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, _style.entryPadding, 0, _style.entryPadding);
    // Coloured with the theme held now; applyTheme later recolours every button in _entries.
    auto *button = new TextButton(text, _theme.menuTextColor, _style.entryFontSize, {});
    layout->addStretch();
    layout->addWidget(button);
    layout->addStretch();
    // Every entry gives a selection haptic before its action runs.
    connect(button, &QAbstractButton::clicked, this, [this, action = std::move(action)] {
        _cubits.haptics().selectionClick();
        action();
    });
    _entryColumn->layout()->addWidget(row);
    _entries.append(button);
    return button;
}

void AppMenu::askForReview()
{
    // Numbering lets a late answer be dropped: with questions 1 and 2 running, only 2's answer
    // changes the row, even if 1 answers last.
    const int query = ++_reviewQuery;
    platform::coro::startDetached(askAvailability(this, _inAppReview,
                                                  [this, query](bool available) {
                                                      if (query == _reviewQuery)
                                                          _reviewRow->setVisible(available);
                                                  }),
                                  this, lcAppMenu);
}

void AppMenu::_openMenu()
{
    _cubits.analytics().logEvent(openMenuEvent);
    _cubits.analytics().logScreenView(menuScreen);
    slideIn();
    // Each opening asks again, since availability may have changed while the menu was closed.
    askForReview();
}

void AppMenu::_closeMenu()
{
    _cubits.analytics().logEvent(closeMenuEvent);
    _cubits.analytics().logScreenView(homeScreen);
    slideOut();
}

void AppMenu::_launchWebsite(const QString &address)
{
    // The event carries the full address, fragment included.
    _cubits.analytics().logEvent(launchEvent, QJsonObject{{QStringLiteral("url"), address}});
    platform::plugins::openLink(_cubits.urlOpener(), address);
}

void AppMenu::applyTheme(const AppTheme &theme)
{
    // Kept for painting, for entries' colours and for the import dialog made later.
    _theme = theme;
    _close->setColor(theme.textColor);
    QPalette palette = _title->palette();
    palette.setColor(QPalette::WindowText, theme.textColor);
    _title->setPalette(palette);
    // Reuses the title's palette with only the text colour changed, so the version line gets
    // menuTextColor rather than textColor.
    palette.setColor(QPalette::WindowText, theme.menuTextColor);
    _version->setPalette(palette);
    for (TextButton *entry : _entries)
        entry->setColor(theme.menuTextColor);
    // Jump sets the fade colour at once instead of animating it.
    _scroll->fadingEdges()->setBackground(theme.backgroundColor, Motion::Jump);
    update();
}

void AppMenu::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The background is filled by hand with the theme colour so the menu covers the page behind
    // it.
    painter.fillRect(rect(), _theme.backgroundColor);
}

} // namespace app
