/*
 * Tests the onboarding overlay: a paged view of five steps driven by the onboarding cubit, an
 * indicator of bars, and Next, Skip and Get started buttons. OnboardingFixture builds the menu
 * with a callback that counts permission requests, and it records every state the cubit emits. Its
 * `pagesLogged` extracts page numbers from the page-turn analytics events. Tests click, drag or
 * call goToPage, then step the animation driver to check that a turn takes half a second. They
 * also check the resting page, the bar widths, the stored completion and the colours in both
 * themes.
 */
#include "OverlayFixture.h"

#include "constants/app-colors.h"
#include "constants/app-theme.h"
#include "platform/ui/PageController.h"
#include "platform/ui/PageView.h"
#include "support/WaitForTask.h"
#include "widgets/gradient-button.widget.h"
#include "widgets/onboarding-menu.widget.h"
#include "widgets/onboarding-step.widget.h"
#include "widgets/text-button.widget.h"

#include <QJsonObject>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using app::OnboardingCubit;
using app::OnboardingMenu;
using app::OnboardingState;
using overlaytest::OverlayFixture;
using platform::plugins::Brightness;

struct OnboardingFixture : OverlayFixture
{
    // Onboarding is incomplete by default, so the overlay shows as on a first run; privacy is
    // accepted, so no consent sheet is involved.
    explicit OnboardingFixture(Brightness brightness = Brightness::Light, bool complete = false)
        : OverlayFixture(app::PrivacyPolicyStatus::ACCEPTED, complete, brightness)
    {
    }

    std::unique_ptr<OnboardingMenu> make(const app::AppLocalizations &texts)
    {
        // The callback stands in for the storage permission request and only counts calls.
        auto menu = std::make_unique<OnboardingMenu>(
            cubits.provider, texts, [this] { ++permissionRequests; }, &window);
        // Subscribed after the menu is built, so `states` holds only what is emitted from here on,
        // including states that the menu's own actions cause.
        cubits.provider.get<OnboardingCubit>().listen(&window,
                                                      [this](const OnboardingState &state) { states.append(state); });
        settle();
        return menu;
    }

    OnboardingCubit &cubit() { return cubits.provider.get<OnboardingCubit>(); }

    // Only page-turn events are kept, in the order they were logged, with their page parameter.
    QList<int> pagesLogged() const
    {
        QList<int> pages;
        for (const auto &event : cubits.analytics->events)
            if (event.name == QStringLiteral("onboarding_next_page"))
                pages.append(event.parameters.value(QStringLiteral("page")).toInt());
        return pages;
    }

    int permissionRequests = 0;
    QList<OnboardingState> states;
};

platform::ui::PageController &pager(OnboardingMenu &menu)
{
    return *menu.pageView()->controller();
}

// A page turn under way takes 500 ms: a millisecond short of it the pager is
// still on its way from `from`, then it rests on `to`.
void expectTurnOfHalfASecond(OnboardingFixture &f, OnboardingMenu &menu, qreal from, qreal to)
{
    // Going from 0 to 1, at 499 ms the position must already be past 0.5 and not yet at 1. The
    // last millisecond must land it exactly on `to`.
    f.animations.advanceBy(std::chrono::milliseconds(499));
    const qreal position = pager(menu).position();
    EXPECT_GT(std::abs(position - from), 0.5) << position;
    EXPECT_GT(std::abs(to - position), 0.0) << "still moving at 499 ms";
    f.animations.advanceBy(std::chrono::milliseconds(1));
    EXPECT_EQ(pager(menu).position(), to);
}

TEST(OnboardingMenuTest, FirstRunCoversTheScreenOnPageZeroAndNeverShowsOnceComplete)
{
    {
        OnboardingFixture f;
        const auto menu = f.make(f.l10n);
        EXPECT_TRUE(menu->isVisible());
        EXPECT_EQ(menu->geometry(), f.window.rect());
        // Five steps, starting on page 0 in both the pager and the indicator.
        EXPECT_EQ(f.cubit().state().steps.size(), 5);
        EXPECT_EQ(pager(*menu).page(), 0);
        EXPECT_EQ(menu->indicator()->current(), 0);
    }
    // With completion already stored, the overlay never appears: it is hidden with progress 0.
    OnboardingFixture f(Brightness::Light, true);
    const auto menu = f.make(f.l10n);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(menu->progress(), 0.0);
}

TEST(OnboardingMenuTest, NextAnimatesToTheFollowingPageAndLogsIt)
{
    OnboardingFixture f;
    const auto menu = f.make(f.l10n);
    // Step 0's main button is Next; one click plays a single selection haptic.
    QTest::mouseClick(menu->step(0)->button(), Qt::LeftButton);
    EXPECT_EQ(f.cubits.haptics->played, QStringList{QStringLiteral("selectionClick")});
    expectTurnOfHalfASecond(f, *menu, 0, 1);
    f.settle();
    EXPECT_EQ(pager(*menu).position(), 1.0);
    EXPECT_EQ(f.pagesLogged(), QList<int>{1});
    // The cubit ends on page 1 with animate false.
    EXPECT_EQ(f.cubit().state().pageState, (app::OnboardingPageState{1, false}));
    EXPECT_EQ(menu->indicator()->current(), 1);
}

TEST(OnboardingMenuTest, ASwipeTurnsThePageWithoutASecondAnimationThenNextCarriesOn)
{
    OnboardingFixture f;
    const auto menu = f.make(f.l10n);
    platform::ui::PageView *view = menu->pageView();
    const QPoint middle = view->rect().center();
    // A leftward drag of 250 pixels across the middle turns to page 1.
    uitest::drag(view, middle + QPoint(100, 0), middle - QPoint(150, 0), 10, 10);
    f.settle();
    EXPECT_EQ(pager(*menu).page(), 1);
    EXPECT_EQ(f.pagesLogged(), QList<int>{1});
    // The pager reported the page: nothing asked it to move again.
    for (const OnboardingState &state : f.states) {
        if (state.pageState.page == 1) {
            EXPECT_FALSE(state.pageState.animate);
        }
    }

    QTest::mouseClick(menu->step(1)->button(), Qt::LeftButton);
    expectTurnOfHalfASecond(f, *menu, 1, 2);
    f.settle();
    EXPECT_EQ(pager(*menu).page(), 2);
    EXPECT_EQ(f.pagesLogged(), (QList<int>{1, 2}));
}

TEST(OnboardingMenuTest, TappingTheFirstBarFromPageThreeGoesBackAndWidensIt)
{
    OnboardingFixture f;
    const auto menu = f.make(f.l10n);
    // goToPage with animate true turns the pager; the settle runs the turn to its end.
    f.cubit().goToPage({3, true});
    f.settle();
    ASSERT_EQ(pager(*menu).page(), 3);
    app::OnboardingIndicator *indicator = menu->indicator();
    // The current bar is 24 wide and the others are 16.
    EXPECT_EQ(indicator->barRect(3).width(), 24);
    EXPECT_EQ(indicator->barRect(0).width(), 16);

    // A click on the first bar's centre turns back to page 0.
    QTest::mouseClick(indicator, Qt::LeftButton, {}, indicator->barRect(0).center().toPoint());
    expectTurnOfHalfASecond(f, *menu, 3, 0);
    f.settle();
    EXPECT_EQ(pager(*menu).position(), 0.0);
    EXPECT_EQ(f.cubit().state().pageState.page, 0);
    EXPECT_EQ(indicator->barRect(0).width(), 24);
    // The widening follows the page: bar 0 is now 24 and the other four are 16.
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(indicator->barRect(i).width(), 16);
    // Passing pages were logged on the way back.
    EXPECT_EQ(f.pagesLogged().last(), 0);
}

TEST(OnboardingMenuTest, SkipAndGetStartedLeaveOnceStoringCompletion)
{
    struct Case
    {
        const char *name;
        bool finish;
    };
    // Skip is pressed on page 0; Get started is pressed on page 4, the last step.
    for (const Case &c : {Case{"skip on the first page", false}, Case{"get started on the last page", true}}) {
        SCOPED_TRACE(c.name);
        OnboardingFixture f;
        const auto menu = f.make(f.l10n);
        if (c.finish) {
            f.cubit().goToPage({4, true});
            f.settle();
            // The last step has no skip button, and its main button reads Get started instead of
            // Next.
            EXPECT_EQ(menu->step(4)->skipButton(), nullptr);
            EXPECT_EQ(menu->step(4)->button()->text(), f.l10n.getStartedButton());
            QTest::mouseClick(menu->step(4)->button(), Qt::LeftButton);
        } else {
            QTest::mouseClick(menu->step(0)->skipButton(), Qt::LeftButton);
        }
        f.settle();
        // Both ways out make one permission request; only Get started logs the finish event.
        EXPECT_EQ(f.permissionRequests, 1);
        EXPECT_EQ(f.cubits.analytics->eventNames().count(QStringLiteral("onboarding_finish")), c.finish ? 1 : 0);
        EXPECT_TRUE(f.cubit().state().onboardingComplete);
        EXPECT_FALSE(f.cubit().state().isOpen);
        EXPECT_FALSE(menu->isVisible());
        // Completion is persisted to the user store, not only held in the cubit.
        EXPECT_TRUE(testsupport::waitForTask(f.stores.users->isOnboardingComplete()));
    }
}

TEST(OnboardingMenuTest, PagesKeepTheLanguageOfTheirFirstBuild)
{
    OnboardingFixture f;
    // The first build uses German texts and is destroyed before the second, which is given
    // English.
    const auto &german = app::lookupAppLocalizations(QLocale(QLocale::German));
    auto first = f.make(german);
    first.reset();
    // Built again (the language has changed meanwhile): the pages stay German.
    const auto again = f.make(f.l10n);
    // The step texts come out German although English was passed to this build.
    EXPECT_EQ(again->step(1)->description()->text(), german.onboardingGettingStartedText());
    EXPECT_EQ(again->step(0)->button()->text(), german.nextButton());
}

// One page in both themes, the theme switched while the overlay is open:
// the texts take the new colours, the gradient button and the bars stay.
TEST(OnboardingMenuTest, LooksInBothThemes)
{
    OnboardingFixture f(Brightness::Light);
    const auto menu = f.make(f.l10n);
    for (const Brightness brightness : {Brightness::Light, Brightness::Dark}) {
        const bool dark = brightness == Brightness::Dark;
        SCOPED_TRACE(dark ? "dark" : "light");
        // The brightness is switched through the appearance plugin on the menu already built, not
        // on a new one.
        f.cubits.appearance->setBrightness(brightness);
        f.settle();
        const app::AppTheme &theme = dark ? app::darkTheme() : app::lightTheme();
        const QImage image = uitest::shot(f.window, QStringLiteral("onboarding-%1").arg(dark ? u"dark" : u"light"));

        EXPECT_EQ(image.pixel(2, 2), theme.backgroundColor.rgb());
        EXPECT_EQ(menu->step(0)->description()->palette().color(QPalette::WindowText), theme.secondaryTextColor);
        // The title's text embeds the theme's text colour as hex ARGB, so it carries its colour in
        // rich text.
        EXPECT_TRUE(menu->step(0)->title()->text().contains(theme.textColor.name(QColor::HexArgb)));

        const QColor blue = QColor::fromRgba(app::colors::brandBlue);
        const QColor purple = QColor::fromRgba(app::colors::brandPurple);
        // The Next button's gradient, just inside its two ends.
        const app::GradientButton *next = menu->step(0)->button();
        // As on the consent sheet, the pill is the button's width and 47 pixels tall.
        const QRectF face(next->mapTo(&f.window, QPoint(0, 0)), QSizeF(next->width(), 47));
        for (const QPointF &point :
             {QPointF(face.left() + 8, face.center().y()), QPointF(face.right() - 8, face.center().y())}) {
            EXPECT_LE(
                overlaytest::distance(image.pixel(point.toPoint()), overlaytest::gradientAt(face, point, blue, purple)),
                12);
        }
        // The bars: the current one 24 wide in the brand gradient, the others 16 and flat grey.
        app::OnboardingIndicator *indicator = menu->indicator();
        // Bar rectangles are in the indicator's coordinates, so they are shifted into window
        // coordinates for the screenshot.
        const QRectF current = indicator->barRect(0).translated(indicator->mapTo(&f.window, QPoint(0, 0)));
        const QRectF other = indicator->barRect(2).translated(indicator->mapTo(&f.window, QPoint(0, 0)));
        EXPECT_EQ(current.width(), 24);
        EXPECT_EQ(other.width(), 16);
        const QPointF leftEnd(current.left() + 4, current.center().y());
        const QPointF rightEnd(current.right() - 4, current.center().y());
        EXPECT_LE(overlaytest::distance(image.pixel(leftEnd.toPoint()),
                                        overlaytest::gradientAt(current, leftEnd, blue, purple)),
                  12);
        EXPECT_LE(overlaytest::distance(image.pixel(rightEnd.toPoint()),
                                        overlaytest::gradientAt(current, rightEnd, blue, purple)),
                  12);
        // Bars other than the current one are compared with a fixed grey, within 3, in both
        // themes.
        EXPECT_LE(overlaytest::distance(image.pixel(other.center().toPoint()), QColor(0xFFD3D2D4).rgb()), 3);
    }
}

} // namespace
