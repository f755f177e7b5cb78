/*
 * Tests OnboardingCubit's state, how it stores the completion flag through the user service on
 * test stores, and the step list OnboardingFactory builds from the localisations. A cubit opens on
 * page zero only while onboarding is not complete. setOnboardingComplete writes to storage in the
 * background, so the tests run the event loop before reading the flag back. When that write fails,
 * the cubit still closes, but the stored flag stays unset.
 */
#include "cubit/onboarding_cubit/onboarding_cubit.h"
#include "factories/onboarding.factory.h"
#include "lang/app-localizations.h"
#include "services/user.service.h"
#include "support/EventLoop.h"
#include "support/TestStores.h"
#include "support/WaitForTask.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace std::chrono_literals;
using app::OnboardingCubit;
using app::OnboardingPageState;
using app::OnboardingStepContent;
using app::UserService;
using testsupport::TestStores;
using testsupport::waitForTask;

TEST(OnboardingCubitTest, OpensOnPageZeroOnlyWhileNotComplete)
{
    TestStores stores;
    const OnboardingCubit first(false, stores.users);
    EXPECT_TRUE(first.state().isOpen);
    EXPECT_FALSE(first.state().onboardingComplete);
    // Page zero with the second field true; the steps stay empty until setSteps is called.
    EXPECT_EQ(first.state().pageState, (OnboardingPageState{0, true}));
    EXPECT_TRUE(first.state().steps.isEmpty());

    const OnboardingCubit later(true, stores.users);
    EXPECT_FALSE(later.state().isOpen);
    EXPECT_TRUE(later.state().onboardingComplete);
}

TEST(OnboardingCubitTest, CompletionIsStoredSoTheNextStartStaysClosed)
{
    TestStores stores;
    {
        // The stored flag is read first, as an app start would read it, and then passed in.
        OnboardingCubit cubit(waitForTask(stores.users->isOnboardingComplete()), stores.users);
        ASSERT_TRUE(cubit.state().isOpen);
        cubit.setOnboardingComplete(true);
        cubit.setIsOpen(false);
        EXPECT_TRUE(cubit.state().onboardingComplete);
        EXPECT_FALSE(cubit.state().isOpen);
        // Gives the background write time to finish before the cubit goes out of scope.
        testsupport::runFor(50ms);
    }
    const OnboardingCubit restarted(waitForTask(stores.users->isOnboardingComplete()), stores.users);
    EXPECT_FALSE(restarted.state().isOpen);
}

TEST(OnboardingCubitTest, AFailedStoreStillClosesAndTheNextStartShowsOnboardingAgain)
{
    TestStores stores;
    OnboardingCubit cubit(false, stores.users);
    // Renaming the table makes the write fail; the table is restored before the flag is read back.
    stores.db().execute(QStringLiteral("ALTER TABLE userData RENAME TO userDataAway"));
    cubit.setOnboardingComplete(true);
    cubit.setIsOpen(false);
    testsupport::runFor(50ms);
    EXPECT_FALSE(cubit.state().isOpen);
    stores.db().execute(QStringLiteral("ALTER TABLE userDataAway RENAME TO userData"));
    // The failed write left nothing stored, so the next start would open onboarding again.
    EXPECT_FALSE(waitForTask(stores.users->isOnboardingComplete()));
}

TEST(OnboardingCubitTest, EachSetterReplacesOnlyItsField)
{
    TestStores stores;
    OnboardingCubit cubit(false, stores.users);
    const auto steps = app::OnboardingFactory::onboardingSteps(app::lookupAppLocalizations(QLocale(QLocale::English)));
    cubit.setSteps(steps);
    // Changes only the steps and the page; isOpen and onboardingComplete keep their starting
    // values.
    cubit.goToPage({3, false});
    EXPECT_EQ(cubit.state().steps, steps);
    EXPECT_EQ(cubit.state().pageState, (OnboardingPageState{3, false}));
    EXPECT_TRUE(cubit.state().isOpen);
    EXPECT_FALSE(cubit.state().onboardingComplete);
}

TEST(OnboardingFactoryTest, FivePagesTheLastWithGetStartedAndNoSkip)
{
    const auto &german = app::lookupAppLocalizations(QLocale(QLocale::German));
    const auto steps = app::OnboardingFactory::onboardingSteps(german);
    ASSERT_EQ(steps.size(), 5);
    // The first four pages offer Skip and Next and move to the next page; the fifth is the finish
    // page.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(steps[i].showSkipButton);
        EXPECT_TRUE(steps[i].showNextButton);
        EXPECT_EQ(steps[i].buttonText, german.nextButton());
        EXPECT_EQ(steps[i].action, OnboardingStepContent::Action::NextPage);
    }
    EXPECT_FALSE(steps[4].showSkipButton);
    EXPECT_EQ(steps[4].buttonText, german.getStartedButton());
    EXPECT_EQ(steps[4].action, OnboardingStepContent::Action::Finish);
    // "Willkommen bei " followed directly by the brand name.
    ASSERT_EQ(steps[0].title.size(), 2);
    EXPECT_EQ(steps[0].title[0].text, german.welcomeTo());
    EXPECT_EQ(steps[0].title[1].text, QStringLiteral("Pelzu"));
    // The second title run is marked as the brand, so it can be styled apart from the localised
    // text.
    EXPECT_EQ(steps[0].title[1].kind, app::OnboardingTitleRun::Kind::Brand);
    EXPECT_EQ(steps[3].description, german.onboardingSelectDeviceText());
}

} // namespace
