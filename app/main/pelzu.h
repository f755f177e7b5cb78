#pragma once

#include "cubit/theme_cubit/theme_state.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace app {

class AnyAddressResolver;
class AppLocalizations;
class CubitProvider;
class HomePage;

// The application's lifecycle as a desktop window lives it: minimised or
// hidden is paused, shown again resumed, focus lost alone inactive.
enum class AppLifecycleState { resumed, inactive, hidden, paused, detached };

enum class Brightness { light, dark };

// The style of the system's status and navigation bars. A desktop has neither
// bar, so it is computed (and kept) but has nothing to apply to.
struct SystemUiOverlayStyle
{
    QColor statusBarColor;
    Brightness statusBarBrightness;
    Brightness statusBarIconBrightness;
    QColor systemNavigationBarColor;
    Brightness systemNavigationBarIconBrightness;

    friend bool operator==(const SystemUiOverlayStyle &, const SystemUiOverlayStyle &) = default;
};

// The root widget: the home screen, the appearance followed, and the
// awake-status checks restarted when the application comes back from the
// background.
class Pelzu final : public QWidget
{
    Q_OBJECT

public:
    Pelzu(CubitProvider &cubits, const AppLocalizations &localizations, std::shared_ptr<AnyAddressResolver> resolver,
          QWidget *parent = nullptr);
    // Stops the device polling, the keyboard observer and the link handling, in this order.
    ~Pelzu() override;

    void didChangeAppLifecycleState(AppLifecycleState state);
    bool wasPaused() const { return _wasPaused; }

    static SystemUiOverlayStyle _systemUiOverlayStyle(bool overlayOpen, const ThemeState &theme);
    // The style for the cubits' current states.
    const SystemUiOverlayStyle &systemUiOverlayStyle() const { return _overlayStyle; }

    HomePage *homePage() const { return _home; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void restyle();
    void watchWindow();

    CubitProvider &_cubits;
    HomePage *_home;
    bool _wasPaused = false;
    QPointer<QWidget> _window; // whose state changes are the lifecycle
    SystemUiOverlayStyle _overlayStyle;
};

} // namespace app
