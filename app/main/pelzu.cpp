/*
 * The root widget: it lays the home page edge to edge, recomputes the status and navigation bar
 * style whenever the theme or an overlay panel changes, and turns the events of its top-level
 * window into lifecycle states. The window is found on each show, and an event filter is moved
 * onto it. That filter feeds didChangeAppLifecycleState. A resume that follows a pause restarts
 * the device cubit's awake-status timer. Destruction takes the filter off and disposes three
 * cubits.
 */
#include "main/pelzu.h"

#include "cubit/device_cubit/device_cubit.h"
#include "cubit/keyboard_cubit/keyboard_cubit.h"
#include "cubit/menu_cubit/menu_cubit.h"
#include "cubit/onboarding_cubit/onboarding_cubit.h"
#include "cubit/privacy_policy_cubit/privacy_policy_cubit.h"
#include "cubit/theme_cubit/theme_cubit.h"
#include "cubit/uri_scheme_cubit/uri_scheme_cubit.h"
#include "main/cubit-provider.h"
#include "pages/home.page.h"
#include "platform/bloc/Bloc.h"

#include <QBoxLayout>
#include <QEvent>
#include <QWindowStateChangeEvent>

namespace app {

Pelzu::Pelzu(CubitProvider &cubits, const AppLocalizations &localizations, std::shared_ptr<AnyAddressResolver> resolver,
             QWidget *parent)
    : QWidget(parent)
    , _cubits(cubits)
{
    auto *layout = new QVBoxLayout(this);
    // No margins, so the home page fills the root widget exactly.
    layout->setContentsMargins(0, 0, 0, 0);
    _home = new HomePage(cubits, localizations, std::move(resolver));
    layout->addWidget(_home);

    // The theme follows the appearance by itself (ThemeCubit); here only the bar style is kept.
    namespace bloc = platform::bloc;
    // Each of the four builders only calls restyle(), which reads all four cubits again, so a
    // change in any one of them recomputes the style from every current state.
    bloc::builder(_cubits.get<ThemeCubit>(), this, [this](const ThemeState &) { restyle(); });
    bloc::builder(_cubits.get<MenuCubit>(), this, [this](const auto &) { restyle(); });
    bloc::builder(_cubits.get<PrivacyPolicyCubit>(), this, [this](const auto &) { restyle(); });
    bloc::builder(_cubits.get<OnboardingCubit>(), this, [this](const auto &) { restyle(); });
}

Pelzu::~Pelzu()
{
    // _window is a QPointer: if the window is already gone it reads null and there is no filter to
    // remove.
    if (_window)
        _window->removeEventFilter(this);
    _cubits.get<DeviceCubit>().dispose();
    _cubits.get<KeyboardCubit>().dispose();
    _cubits.get<UriSchemeCubit>().dispose();
}

// Only a resume that follows a pause restarts the timer. For example, Hide gives paused and sets
// the flag; Show gives resumed, restarts the timer and clears the flag; a following activation
// gives resumed again but finds the flag clear, so nothing restarts twice.
void Pelzu::didChangeAppLifecycleState(AppLifecycleState state)
{
    switch (state) {
    case AppLifecycleState::paused:
        _wasPaused = true;
        return;
    case AppLifecycleState::resumed:
        if (_wasPaused)
            _cubits.get<DeviceCubit>().setAwakeStatusTimer();
        _wasPaused = false;
        return;
    // These states leave _wasPaused as it is, so focus lost between a pause and a resume keeps the
    // restart pending.
    case AppLifecycleState::inactive:
    case AppLifecycleState::hidden:
    case AppLifecycleState::detached:
        return;
    }
}

// Light theme with no overlay gives dark content: light bar brightness, dark icons. A dark theme
// or any open overlay gives the reverse. The navigation bar icons follow the theme alone.
SystemUiOverlayStyle Pelzu::_systemUiOverlayStyle(bool overlayOpen, const ThemeState &theme)
{
    // The status bar's brightness is that of what lies behind it: light means dark content.
    const bool darkContent = !theme.isDark() && !overlayOpen;
    return SystemUiOverlayStyle{
        .statusBarColor = QColor(0, 0, 0, 0),
        .statusBarBrightness = darkContent ? Brightness::light : Brightness::dark,
        .statusBarIconBrightness = darkContent ? Brightness::dark : Brightness::light,
        .systemNavigationBarColor = theme.theme.footerColor,
        .systemNavigationBarIconBrightness = theme.isDark() ? Brightness::light : Brightness::dark,
    };
}

void Pelzu::restyle()
{
    // An overlay counts as open when the menu, the privacy policy or the onboarding panel is open.
    const bool overlayOpen = _cubits.get<MenuCubit>().state()->isOpen ||
                             _cubits.get<PrivacyPolicyCubit>().state().isOpen ||
                             _cubits.get<OnboardingCubit>().state().isOpen;
    _overlayStyle = _systemUiOverlayStyle(overlayOpen, _cubits.get<ThemeCubit>().state());
}

void Pelzu::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The top-level window is looked up on every show, since the widget may have been placed in
    // another window meanwhile.
    watchWindow();
}

void Pelzu::watchWindow()
{
    // Same window: nothing to do, so repeated shows keep a single filter. A new window first has
    // the filter taken off the old one.
    if (_window == window())
        return;
    if (_window)
        _window->removeEventFilter(this);
    _window = window();
    _window->installEventFilter(this);
}

bool Pelzu::eventFilter(QObject *watched, QEvent *event)
{
    // Events of any other object pass through untouched.
    if (watched != _window)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::WindowStateChange: {
        const auto *change = static_cast<QWindowStateChangeEvent *>(event);
        // Minimising pauses. Leaving the minimised state resumes. Other state changes, such as
        // maximising, leave the lifecycle alone.
        const bool minimised = _window->windowState() & Qt::WindowMinimized;
        if (minimised)
            didChangeAppLifecycleState(AppLifecycleState::paused);
        else if (change->oldState() & Qt::WindowMinimized)
            didChangeAppLifecycleState(AppLifecycleState::resumed);
        break;
    }
    case QEvent::Hide:
        didChangeAppLifecycleState(AppLifecycleState::paused);
        break;
    case QEvent::Show:
        didChangeAppLifecycleState(AppLifecycleState::resumed);
        break;
    // Losing focus gives inactive, which keeps a pending pause; gaining it gives resumed.
    case QEvent::ActivationChange:
        didChangeAppLifecycleState(_window->isActiveWindow() ? AppLifecycleState::resumed
                                                             : AppLifecycleState::inactive);
        break;
    default:
        break;
    }
    // The filter never consumes an event; the window still gets all of them.
    return QWidget::eventFilter(watched, event);
}

} // namespace app
