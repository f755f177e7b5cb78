/*
 * Checks the slide-out menu widget as driven by its menu cubit: how it slides in from the left,
 * the analytics events and screen views it reports, the review row that depends on the fake store
 * review, the action each entry performs, and its colours in both themes. Each test builds a
 * MenuFixture, which is an overlay fixture with privacy accepted and onboarding complete, and
 * constructs the AppMenu on its window. It then opens the menu through the cubit, never through
 * the widget. Animations are stepped by hand through the fixture's animation driver, and `settle`
 * runs them to their end.
 */
#include "OverlayFixture.h"

#include "constants/app-theme.h"
#include "factories/pelzu-website-url.factory.h"
#include "support/EventLoop.h"
#include "support/FakeFilePicker.h"
#include "support/FakeStoreReview.h"
#include "support/RecordingStoragePermission.h"
#include "widgets/app-menu.widget.h"
#include "widgets/icon-button.widget.h"
#include "widgets/text-button.widget.h"

#include <QJsonObject>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace std::chrono_literals;
using app::AppMenu;
using app::MenuCubit;
using overlaytest::OverlayFixture;
using platform::plugins::Brightness;

struct MenuFixture : OverlayFixture
{
    explicit MenuFixture(bool reviewAvailable = true, Brightness brightness = Brightness::Light)
        : OverlayFixture(app::PrivacyPolicyStatus::ACCEPTED, true, brightness)
    {
        // The fake review is already built by its member initializer when this body runs, so any
        // AppMenu later given `review` sees this availability.
        review->available = reviewAvailable;
    }

    // Opens through the cubit and runs the slide to its end. It then empties the analytics and
    // haptics recorders, so later expectations count only what the test's own clicks cause.
    void open(AppMenu &)
    {
        cubits.provider.get<MenuCubit>().setIsOpen(true);
        settle();
        cubits.analytics->events.clear();
        cubits.analytics->screenViews.clear();
        cubits.haptics->played.clear();
    }

    std::shared_ptr<testsupport::FakeStoreReview> review = std::make_shared<testsupport::FakeStoreReview>();
};

// Keeps only visible entries, in order. A hidden review row is left out, so the size tells which
// rows show.
QStringList texts(const AppMenu &menu)
{
    QStringList shown;
    for (const app::TextButton *entry : menu.entries())
        if (entry->isVisible())
            shown.append(entry->text());
    return shown;
}

TEST(AppMenuTest, OpensFromTheLeftAndClosesWithTheCloseButton)
{
    MenuFixture f;
    AppMenu menu(f.cubits.provider, f.l10n, f.review, &f.window);
    EXPECT_FALSE(menu.isVisible());
    EXPECT_EQ(menu.progress(), 0.0);

    // The open event and the screen view are reported as soon as the state changes, before any
    // animation frame runs.
    f.cubits.provider.get<MenuCubit>().setIsOpen(true);
    EXPECT_EQ(f.cubits.analytics->eventNames(), QStringList{QStringLiteral("open_slide_out_menu")});
    EXPECT_EQ(f.cubits.analytics->screenViews, QStringList{QStringLiteral("SlideOutMenu")});
    // Half-way in, it stands left of its place.
    f.animations.advanceBy(std::chrono::milliseconds(150));
    EXPECT_LT(menu.x(), 0);
    EXPECT_EQ(menu.y(), 0);
    f.settle();
    // Once settled, the menu covers the whole window.
    EXPECT_EQ(menu.geometry(), f.window.rect());

    // The close button plays one selection haptic, sets the cubit closed and reports the return to
    // Home. The widget stays visible until the slide-out has run.
    QTest::mouseClick(menu.closeButton(), Qt::LeftButton);
    EXPECT_EQ(f.cubits.haptics->played, QStringList{QStringLiteral("selectionClick")});
    EXPECT_FALSE(f.cubits.provider.get<MenuCubit>().state()->isOpen);
    EXPECT_EQ(f.cubits.analytics->eventNames(),
              (QStringList{QStringLiteral("open_slide_out_menu"), QStringLiteral("close_slide_out_menu")}));
    EXPECT_EQ(f.cubits.analytics->screenViews, (QStringList{QStringLiteral("SlideOutMenu"), QStringLiteral("Home")}));
    f.settle();
    EXPECT_FALSE(menu.isVisible());
}

TEST(AppMenuTest, TheReviewRowShowsOnlyWhileTheStoreOffersOne)
{
    struct Case
    {
        const char *name;
        bool available;
        bool fails;
        int entries;
    };
    // The store's answer decides six rows or five. A query that fails counts the same as
    // "unavailable": 5 rows and no review label.
    for (const Case &c : {Case{"available", true, false, 6}, Case{"unavailable", false, false, 5},
                          Case{"query fails", true, true, 5}}) {
        SCOPED_TRACE(c.name);
        MenuFixture f(c.available);
        f.review->failAvailability = c.fails;
        AppMenu menu(f.cubits.provider, f.l10n, f.review, &f.window);
        f.open(menu);
        EXPECT_EQ(texts(menu).size(), c.entries);
        EXPECT_EQ(texts(menu).contains(f.l10n.reviewEntry()), c.entries == 6);
    }

    // An answer that turns true while the menu is open shows the row at once.
    MenuFixture f(false);
    AppMenu menu(f.cubits.provider, f.l10n, f.review, &f.window);
    f.open(menu);
    EXPECT_FALSE(menu.reviewEntry()->isVisible());
    f.review->available = true;
    // Setting the open state again, with the fake now answering true, makes the hidden row appear
    // without rebuilding the menu.
    f.cubits.provider.get<MenuCubit>().setIsOpen(true);
    f.settle();
    EXPECT_TRUE(menu.reviewEntry()->isVisible());
}

TEST(AppMenuTest, EachEntryDoesItsAction)
{
    MenuFixture f;
    AppMenu menu(f.cubits.provider, f.l10n, f.review, &f.window);
    f.open(menu);
    // The review row is fifth; the case indices below rely on this order.
    ASSERT_EQ(texts(menu), (QStringList{f.l10n.importEntry(), f.l10n.exportEntry(), QStringLiteral("Pelzu Companion"),
                                        f.l10n.appWebsiteEntry(), f.l10n.reviewEntry(), f.l10n.privacyConsentEntry()}));
    const QString website = app::PelzuWebsiteUrlFactory::url();
    // Indexes all entries, hidden or not. Every row is visible here, so index i is the i-th label
    // above.
    const auto entry = [&](int index) { return menu.entries().at(index); };

    struct Case
    {
        const char *name;
        int index;
        std::function<bool()> done;
    };
    // Each condition is polled by runUntil for up to two seconds, so actions that finish later
    // through the event loop still count. The website case looks at the second opened address, so
    // it relies on the companion case having run first.
    const std::vector<Case> cases = {
        {"import", 0, [&] { return f.picker->picks.size() == 1; }},
        {"export", 1, [&] { return f.picker->saves.size() == 1; }},
        {"companion", 2,
         [&] { return f.cubits.urlOpener->opened == QList<QUrl>{QUrl(website + QStringLiteral("#pelzu-companion"))}; }},
        {"website", 3,
         [&] { return f.cubits.urlOpener->opened.size() == 2 && f.cubits.urlOpener->opened[1] == QUrl(website); }},
        {"review", 4, [&] { return f.review->listingOpens == 1; }},
        {"privacy", 5, [&] { return f.cubits.provider.get<app::PrivacyPolicyCubit>().state().isOpen; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared on each turn so that each click must produce exactly one selection haptic.
        f.cubits.haptics->played.clear();
        QTest::mouseClick(entry(c.index), Qt::LeftButton);
        EXPECT_TRUE(testsupport::runUntil(c.done, 2s));
        EXPECT_EQ(f.cubits.haptics->played, QStringList{QStringLiteral("selectionClick")});
    }
    // The website links are logged with their address; no entry closes the menu.
    QStringList launched;
    for (const auto &event : f.cubits.analytics->events)
        if (event.name == QStringLiteral("menu_launch_website"))
            launched.append(event.parameters.value(QStringLiteral("url")).toString());
    EXPECT_EQ(launched, (QStringList{website + QStringLiteral("#pelzu-companion"), website}));
    EXPECT_TRUE(f.cubits.provider.get<MenuCubit>().state()->isOpen);
    // Progress 1.0 shows the menu never began sliding out.
    EXPECT_EQ(menu.progress(), 1.0);
}

TEST(AppMenuTest, AnAddressTheOpenerRefusesIsDroppedQuietly)
{
    MenuFixture f;
    // With the opener refusing every address, clicking the website entry still makes exactly one
    // request, and nothing is recorded as opened.
    f.cubits.urlOpener->refuseAll = true;
    AppMenu menu(f.cubits.provider, f.l10n, f.review, &f.window);
    f.open(menu);
    QTest::mouseClick(menu.entries().at(3), Qt::LeftButton);
    EXPECT_EQ(f.cubits.urlOpener->asked.size(), 1);
    EXPECT_TRUE(f.cubits.urlOpener->opened.isEmpty());
}

TEST(AppMenuTest, LooksInBothThemesWithTheVersionLine)
{
    for (const Brightness brightness : {Brightness::Light, Brightness::Dark}) {
        const bool dark = brightness == Brightness::Dark;
        SCOPED_TRACE(dark ? "dark" : "light");
        const app::AppTheme &theme = dark ? app::darkTheme() : app::lightTheme();
        MenuFixture f(true, brightness);
        AppMenu menu(f.cubits.provider, f.l10n, f.review, &f.window);
        f.open(menu);
        // The version line is the application version prefixed with "V ", and the version itself
        // must not be empty.
        EXPECT_EQ(menu.versionLine()->text(), QStringLiteral("V ") + AppMenu::applicationVersion());
        EXPECT_FALSE(AppMenu::applicationVersion().isEmpty());
        const QImage image = uitest::shot(f.window, QStringLiteral("menu-%1").arg(dark ? u"dark" : u"light"));
        // Three pixels in from the right edge, half-way down, the screenshot shows the theme's
        // background colour.
        EXPECT_EQ(image.pixel(f.window.width() - 3, f.window.height() / 2), theme.backgroundColor.rgb());
        EXPECT_EQ(menu.entries().at(0)->color(), theme.menuTextColor);
        EXPECT_EQ(menu.closeButton()->color(), theme.textColor);
    }
}

} // namespace
