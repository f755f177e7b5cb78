/*
 * Builds the onboarding sheet: a page view of steps above a row of animated bars, inside a
 * slide-over from the bottom. OnboardingCubit holds the shared state: the menu restores its page
 * and open flag from it when built, writes back each page the view settles on, and its listener
 * turns requested page moves and open changes into animations. Step buttons go through nextPage,
 * finish or skip, which only change the cubit, while a tap on a bar animates the view directly.
 * Each bar's AnimatedValue runs between 0 and 1 and drives both its width and its blend from grey
 * to the brand gradient.
 */
#include "widgets/onboarding-menu.widget.h"

#include "constants/app-colors.h"
#include "cubit/onboarding_cubit/onboarding_cubit.h"
#include "cubit/theme_cubit/theme_cubit.h"
#include "factories/onboarding.factory.h"
#include "main/cubit-provider.h"
#include "platform/bloc/Bloc.h"
#include "platform/plugins/analytics/Analytics.h"
#include "platform/ui/PageController.h"
#include "platform/ui/PageView.h"
#include "widgets/onboarding-step.widget.h"

#include <QHBoxLayout>
#include <QJsonObject>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace app {

namespace {

// Analytics event names, logged from pageShown and finish.
const QString nextPageEvent = QStringLiteral("onboarding_next_page");
const QString finishEvent = QStringLiteral("onboarding_finish");

// Linear blend of every channel, alpha included: t of 0 gives `from`, 1 gives `to`, and 0.5 takes
// each channel halfway.
QColor mix(const QColor &from, const QColor &to, qreal t)
{
    return QColor::fromRgbF(
        from.redF() + (to.redF() - from.redF()) * t, from.greenF() + (to.greenF() - from.greenF()) * t,
        from.blueF() + (to.blueF() - from.blueF()) * t, from.alphaF() + (to.alphaF() - from.alphaF()) * t);
}

QPointF mix(const QPointF &from, const QPointF &to, qreal t)
{
    return from + (to - from) * t;
}

} // namespace

OnboardingIndicator::OnboardingIndicator(const OnboardingIndicatorStyle &style, QWidget *parent)
    : QWidget(parent)
    , _style(style)
{
    // A fixed policy makes the layout use sizeHint as is, which setCount refreshes.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

// Rebuilds every bar from scratch; the bar at the current index starts fully selected, so a new
// count shows no animation.
void OnboardingIndicator::setCount(int count)
{
    qDeleteAll(_bars);
    _bars.clear();
    for (int i = 0; i < count; ++i) {
        auto *bar = new AnimatedValue(i == _current ? 1 : 0, this);
        connect(bar, &AnimatedValue::valueChanged, this, [this] { update(); });
        _bars.append(bar);
    }
    // updateGeometry is needed because sizeHint depends on the number of bars.
    updateGeometry();
    update();
}

// Every bar animates towards 1 or 0 at once; an index with no bar sends them all to 0.
void OnboardingIndicator::setCurrent(int index, Motion motion)
{
    _current = index;
    for (int i = 0; i < _bars.size(); ++i)
        _bars[i]->moveTo(i == index ? 1 : 0, motion, _style.duration, QEasingCurve(QEasingCurve::Linear));
}

qreal OnboardingIndicator::barProgress(int index) const
{
    // QList::value gives a null pointer past the end, so an unknown index reads as 0.
    return _bars.value(index) ? _bars[index]->value() : 0;
}

// Each bar is otherWidth wide plus (currentWidth - otherWidth) times its value, with sideMargin on
// each side. With otherWidth 8, currentWidth 24, sideMargin 4 and values 1 and 0 in a widget 100
// wide, the total is 48, x starts at 26, bar 0 is at 30 and bar 1 at 62. An index with no bar
// gives an empty rectangle.
QRectF OnboardingIndicator::barRect(int index) const
{
    // The row is centred: the bars' total width moves as they animate.
    qreal total = 0;
    for (int i = 0; i < _bars.size(); ++i)
        total +=
            2 * _style.sideMargin + _style.otherWidth + (_style.currentWidth - _style.otherWidth) * _bars[i]->value();
    qreal x = (width() - total) / 2;
    for (int i = 0; i < _bars.size(); ++i) {
        const qreal w = _style.otherWidth + (_style.currentWidth - _style.otherWidth) * _bars[i]->value();
        if (i == index)
            return QRectF(x + _style.sideMargin, (height() - _style.height) / 2, w, _style.height);
        x += w + 2 * _style.sideMargin;
    }
    return {};
}

QSize OnboardingIndicator::sizeHint() const
{
    // The hint assumes one bar at full width and the rest narrow, which matches barRect's total
    // whenever the values sum to one, as at rest.
    const qreal total = _bars.isEmpty() ? 0
                                        : _style.currentWidth + (_bars.size() - 1) * _style.otherWidth +
                                              _bars.size() * 2 * _style.sideMargin;
    return QSize(int(std::ceil(total)), int(std::ceil(_style.height)));
}

void OnboardingIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const AppGradient &brand = brandGradient();
    for (int i = 0; i < _bars.size(); ++i) {
        const qreal t = _bars[i]->value();
        const QRectF bar = barRect(i);
        // Flat grey runs left-centre to right-centre; the brand gradient corner to corner.
        AppGradient fill{
            {mix(_style.otherColor, brand.colors.value(0), t), mix(_style.otherColor, brand.colors.value(1), t)},
            mix(QPointF(0, 0.5), brand.begin, t),
            mix(QPointF(1, 0.5), brand.end, t)};
        // The radius is capped at half the height, so a short bar ends in round caps rather than a
        // distorted corner.
        const qreal radius = std::min(_style.cornerRadius, bar.height() / 2);
        painter.setBrush(fill.toLinearGradient(bar));
        painter.drawRoundedRect(bar, radius, radius);
    }
}

void OnboardingIndicator::mouseReleaseEvent(QMouseEvent *event)
{
    for (int i = 0; i < _bars.size(); ++i) {
        // The bar with its margins is the tap target.
        const QRectF target = barRect(i).adjusted(-_style.sideMargin, -_style.height, _style.sideMargin, _style.height);
        if (target.contains(event->position())) {
            Q_EMIT barTapped(i);
            return;
        }
    }
}

// The overlay starts open or closed as the cubit says, so a rebuilt menu keeps the sheet's state.
OnboardingMenu::OnboardingMenu(CubitProvider &cubits, const AppLocalizations &localizations,
                               std::function<void()> requestLocalNetworkPermission, QWidget *parent,
                               const OnboardingMenuStyle &style)
    : SlideOverlay(From::Bottom, cubits.get<OnboardingCubit>().state().isOpen, parent)
    , _cubits(cubits)
    , _requestLocalNetworkPermission(std::move(requestLocalNetworkPermission))
    , _style(style)
{
    auto &cubit = _cubits.get<OnboardingCubit>();
    // Built once: the pages keep the language of this first build.
    if (cubit.state().steps.isEmpty())
        cubit.setSteps(OnboardingFactory::onboardingSteps(localizations));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // A centred box of at most maxWidth by maxHeight: it takes the stretch, the
    // spacers around it only what it leaves.
    auto *box = new QWidget;
    box->setMaximumSize(style.maxWidth, style.maxHeight);
    auto *row = new QHBoxLayout;
    row->addStretch(0);
    row->addWidget(box, 1);
    row->addStretch(0);
    outer->addStretch(0);
    outer->addLayout(row, 1);
    outer->addStretch(0);

    auto *column = new QVBoxLayout(box);
    // bottomGap is kept below the indicator, inside the size-limited box.
    column->setContentsMargins(0, 0, 0, style.bottomGap);
    column->setSpacing(0);
    _pages = new platform::ui::PageView;
    column->addWidget(_pages, 1);
    _indicator = new OnboardingIndicator(style.indicator);
    column->addWidget(_indicator, 0, Qt::AlignHCenter);

    std::vector<QWidget *> pages;
    for (const OnboardingStepContent &content : cubit.state().steps) {
        std::function<void()> action;
        switch (content.action) {
        case OnboardingStepContent::Action::NextPage:
            action = [this] { nextPage(); };
            break;
        case OnboardingStepContent::Action::Finish:
            action = [this] { finish(); };
            break;
        }
        // Every step gets the same skip callback; only its main action differs with the step's
        // content.
        auto *step = new OnboardingStep(_cubits, content, std::move(action), [this] { skip(); });
        auto *padded = new QWidget;
        auto *padding = new QVBoxLayout(padded);
        padding->setContentsMargins(style.pagePadding, style.pagePadding, style.pagePadding, style.pagePadding);
        padding->addWidget(step);
        // _steps keeps the step itself while the page view gets its padded wrapper, so step()
        // returns the inner widget.
        _steps.append(step);
        pages.push_back(padded);
    }
    _pages->setPages(std::move(pages));
    _indicator->setCount(int(_steps.size()));
    // Restores the page held in the cubit without animation, after the pages exist.
    _pages->controller()->jumpToPage(cubit.state().pageState.page);

    // Connected only after the initial jump, so a pageChanged that the jump emits synchronously
    // reaches neither analytics nor the cubit.
    connect(_pages->controller(), &platform::ui::PageController::pageChanged, this, &OnboardingMenu::pageShown);
    connect(_indicator, &OnboardingIndicator::barTapped, this, &OnboardingMenu::_goToPage);

    namespace bloc = platform::bloc;
    bloc::builder(_cubits.get<ThemeCubit>(), this, [this](const ThemeState &state) {
        _theme = state.theme;
        update();
    });
    // The mutable lambda keeps its own copy of `first`, so only the first state delivered snaps
    // the bars and later ones animate.
    bool first = true;
    bloc::builder(cubit, this, [this, first](const OnboardingState &state) mutable {
        _indicator->setCurrent(state.pageState.page, first ? Motion::Jump : Motion::Animate);
        first = false;
    });
    bloc::listener(cubit, this, [this](const OnboardingState &state) {
        // pageShown writes the settled page back with animate false, so this listener does not
        // start the same move again.
        if (state.pageState.animate)
            _goToPage(state.pageState.page);
        // Called on every state the listener receives, page changes included, so the overlay
        // always follows isOpen.
        state.isOpen ? _openMenu() : _closeMenu();
    });
}

OnboardingMenu::~OnboardingMenu() = default;

OnboardingStep *OnboardingMenu::step(int index) const
{
    // A null pointer for an index with no step.
    return _steps.value(index);
}

void OnboardingMenu::_goToPage(int page)
{
    // Bar taps come here without touching the cubit; it learns the page once the view reports it
    // through pageShown.
    _pages->controller()->animateToPage(page, _style.pageDuration, _style.pageCurve);
}

void OnboardingMenu::_openMenu()
{
    slideIn();
}

void OnboardingMenu::_closeMenu()
{
    slideOut();
}

void OnboardingMenu::pageShown(int page)
{
    _cubits.analytics().logEvent(nextPageEvent, QJsonObject{{QStringLiteral("page"), page}});
    // animate false records the page without asking the listener to move the view again.
    _cubits.get<OnboardingCubit>().goToPage({.page = page, .animate = false});
}

void OnboardingMenu::nextPage()
{
    auto &cubit = _cubits.get<OnboardingCubit>();
    // The page view moves through the listener, since this only updates the cubit with animate
    // set.
    cubit.goToPage({.page = cubit.state().pageState.page + 1, .animate = true});
}

void OnboardingMenu::skip()
{
    auto &cubit = _cubits.get<OnboardingCubit>();
    // The permission request runs before the onboarding is marked complete and closed.
    if (_requestLocalNetworkPermission)
        _requestLocalNetworkPermission();
    cubit.setOnboardingComplete(true);
    // Closing goes through the cubit; the listener then calls _closeMenu.
    cubit.setIsOpen(false);
}

void OnboardingMenu::finish()
{
    _cubits.analytics().logEvent(finishEvent);
    // finish adds only the finish event, so a skipped onboarding logs none.
    skip();
}

void OnboardingMenu::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The whole overlay is filled with the theme's background; until the theme builder first runs,
    // _theme holds its default value.
    painter.fillRect(rect(), _theme.backgroundColor);
}

} // namespace app
