#pragma once

#include "constants/app-theme.h"
#include "cubit/onboarding_cubit/onboarding_state.h"
#include "widgets/slide-overlay.widget.h"

#include <QList>

#include <chrono>
#include <functional>

namespace platform::ui {
class PageView;
}

namespace app {

class AppLocalizations;
class CubitProvider;
class OnboardingStep;

// The page indicator's bars and the pager's motion.
struct OnboardingIndicatorStyle
{
    qreal height;
    qreal currentWidth;
    qreal otherWidth;
    qreal sideMargin; // left and right of each bar
    qreal cornerRadius;
    QColor otherColor;
    std::chrono::milliseconds duration; // width and fill, linear
};

struct OnboardingMenuStyle
{
    int maxWidth;
    int maxHeight;
    int pagePadding;                        // around each page
    int bottomGap;                          // under the indicator
    std::chrono::milliseconds pageDuration; // Next and indicator taps
    QEasingCurve pageCurve;
    OnboardingIndicatorStyle indicator;
};

namespace styles {
inline const OnboardingMenuStyle onboardingMenu{
    .maxWidth = 500,
    .maxHeight = 800,
    .pagePadding = 20,
    .bottomGap = 20,
    .pageDuration = std::chrono::milliseconds(500),
    .pageCurve = platform::ui::curves::ease(),
    .indicator = {.height = 8,
                  .currentWidth = 24,
                  .otherWidth = 16,
                  .sideMargin = 8,
                  .cornerRadius = 12,
                  .otherColor = QColor(0xFFD3D2D4),
                  .duration = std::chrono::milliseconds(150)},
};
} // namespace styles

// The row of bars under the onboarding pages: the current page's bar is wider
// and filled with the brand gradient, the others flat grey; both change over a
// short linear animation. A tap on a bar reports its index.
class OnboardingIndicator final : public QWidget
{
    Q_OBJECT

public:
    explicit OnboardingIndicator(const OnboardingIndicatorStyle &style, QWidget *parent = nullptr);

    void setCount(int count);
    void setCurrent(int index, Motion motion);
    int current() const { return _current; }

    // Where bar `index` is painted now, and its progress towards "current" (0..1).
    QRectF barRect(int index) const;
    qreal barProgress(int index) const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void barTapped(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    OnboardingIndicatorStyle _style;
    QList<AnimatedValue *> _bars;
    int _current = 0;
};

// The first-run onboarding: a full-screen overlay that slides up from the
// bottom, five pages in a snapping pager with hard stops, the bar indicator.
// Follows OnboardingCubit and ThemeCubit from `cubits`. Leaving it (Skip, or
// Get started on the last page) calls `requestLocalNetworkPermission` (start-up
// gives one that pings the gateway once, not waited for), stores completion
// and slides it away. The pages are built once, in the language of
// `localizations`, which must outlive the overlay.
class OnboardingMenu final : public SlideOverlay
{
    Q_OBJECT

public:
    OnboardingMenu(CubitProvider &cubits, const AppLocalizations &localizations,
                   std::function<void()> requestLocalNetworkPermission, QWidget *parent = nullptr,
                   const OnboardingMenuStyle &style = styles::onboardingMenu);
    ~OnboardingMenu() override;

    platform::ui::PageView *pageView() const { return _pages; }
    OnboardingIndicator *indicator() const { return _indicator; }
    OnboardingStep *step(int index) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void _goToPage(int page);
    void _openMenu();
    void _closeMenu();
    void nextPage();
    void skip();
    void finish();
    void pageShown(int page);

    CubitProvider &_cubits;
    std::function<void()> _requestLocalNetworkPermission;
    OnboardingMenuStyle _style;
    AppTheme _theme;
    platform::ui::PageView *_pages;
    OnboardingIndicator *_indicator;
    QList<OnboardingStep *> _steps;
};

} // namespace app
