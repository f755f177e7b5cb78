/*
 * Checks that LinuxStoreReview opens its store listing only through a UrlOpener. It either takes a
 * given FakeUrlOpener, or uses the one installed with UrlOpener::setInstance at the moment of each
 * call. A review is offered only when the listing is a web address that the opener accepts. The
 * fake records every URL it was asked about and every URL it opened, and the tests compare those
 * lists.
 */
#include "platform/plugins/store_review/LinuxStoreReview.h"
#include "platform/plugins/url_opener/UrlOpener.h"
#include "support/FakeUrlOpener.h"
#include "support/WaitForTask.h"

#include <gtest/gtest.h>

namespace {

using platform::plugins::LinuxStoreReview;
using testsupport::waitForTask;

// A web listing address that the default FakeUrlOpener accepts.
const QUrl listing(QStringLiteral("https://store.pelzu.example/app/pelzu?review=1"));

TEST(LinuxStoreReview, PromptAndListingBothOpenTheListingThroughTheOpener)
{
    auto opener = std::make_shared<testsupport::FakeUrlOpener>();
    LinuxStoreReview review(listing, opener);

    EXPECT_TRUE(waitForTask(review.isAvailable()));
    waitForTask(review.requestReview());
    waitForTask(review.openStoreListing());
    // A review request and an explicit listing request each open the same listing once, so exactly
    // two openings are recorded.
    ASSERT_EQ(opener->opened.size(), 2);
    EXPECT_EQ(opener->opened[0], listing);
    EXPECT_EQ(opener->opened[1], listing);
    // Each opening was asked first, as every link leaving the application is.
    EXPECT_EQ(opener->asked.size(), 3);
}

TEST(LinuxStoreReview, WithoutAnOpenablePageNoReviewIsOfferedAndNothingOpens)
{
    // Each case removes one condition for availability: an empty URL, a URL that is not a web
    // address, or an opener that refuses everything.
    struct Case
    {
        const char *why;
        QUrl listing;
        bool refuseAll;
    } const cases[] = {
        {"no store page", QUrl(), false},
        {"not a web address", QUrl(QStringLiteral("file:///etc/passwd")), false},
        {"the opener refuses", listing, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        auto opener = std::make_shared<testsupport::FakeUrlOpener>();
        opener->refuseAll = c.refuseAll;
        LinuxStoreReview review(c.listing, opener);
        EXPECT_FALSE(waitForTask(review.isAvailable()));
        // Both calls must still complete when nothing is available, and neither may open anything.
        waitForTask(review.requestReview());
        waitForTask(review.openStoreListing());
        EXPECT_TRUE(opener->opened.isEmpty());
    }
}

TEST(LinuxStoreReview, UsesTheOpenerInForceWhenGivenNone)
{
    auto opener = std::make_shared<testsupport::FakeUrlOpener>();
    platform::plugins::UrlOpener::setInstance(opener);
    LinuxStoreReview review(listing);
    waitForTask(review.openStoreListing());
    // Uninstalled before the assertions so that a failing check cannot leave this opener in force
    // for later tests.
    platform::plugins::UrlOpener::setInstance(nullptr);
    ASSERT_EQ(opener->opened.size(), 1);
    EXPECT_EQ(opener->opened[0], listing);

    // With no opener installed there is nothing to review through.
    EXPECT_FALSE(waitForTask(review.isAvailable()));
    // The opener was installed when the review was built but is gone now, and the count stays at
    // 1, so the review looks the opener up at each call.
    waitForTask(review.openStoreListing());
    EXPECT_EQ(opener->opened.size(), 1);
}

} // namespace
