/*
 * Checks how UserService stores its settings in the userData table. Each test builds a fresh
 * TestStores, drives the service through waitForTask and compares the table's rows, read through
 * dump(settings), with the expected rows. A first read creates a row holding only the default of
 * the setting it reads. Later reads use the existing row. Writes set the value in every row, or
 * insert a row when the table is empty. Stored values the service does not expect read as not
 * onboarded, or fail with StoreError.
 */
#include "services/user.service.h"
#include "support/TestStores.h"
#include "support/WaitForTask.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using app::PrivacyPolicyStatus;
using app::UserService;
using testsupport::TestStores;
using testsupport::waitForTask;

// Reads the three setting columns in a fixed order, one entry per row ordered by id; as the
// expected rows show, each row comes back as its values joined by "|", with NULL for unset
// columns.
const QString settings =
    QStringLiteral("SELECT onboardingComplete, wakeUpCalls, privacyPolicyStatus FROM userData ORDER BY id");

// One first-read case: a name for the trace, the read to run on a fresh service, and the rows the
// table must hold afterwards.
struct FirstRead
{
    const char *name;
    std::function<void(UserService &)> read;
    std::vector<std::string> row;
};

TEST(UserStoreTest, FirstReadOfEachSettingCreatesTheRowWithItsDefault)
{
    const std::vector<FirstRead> cases = {
        {"wakeUpCalls", [](UserService &users) { EXPECT_EQ(waitForTask(users.wakeUpCalls()), 0); }, {"NULL|0|NULL"}},
        {"privacyPolicyStatus",
         [](UserService &users) { EXPECT_EQ(waitForTask(users.privacyPolicyStatus()), PrivacyPolicyStatus::REQUIRED); },
         {"NULL|NULL|0"}},
        {"isOnboardingComplete",
         [](UserService &users) { EXPECT_FALSE(waitForTask(users.isOnboardingComplete())); },
         {"0|NULL|NULL"}},
    };
    for (const FirstRead &first : cases) {
        SCOPED_TRACE(first.name);
        // A new TestStores per case, so each read meets an empty table and creates the only row.
        TestStores stores;
        first.read(*stores.users);
        EXPECT_EQ(stores.dump(settings), first.row);
    }
}

// Only the first read creates a row; the later reads neither add rows nor fill in their NULL
// columns, yet still return the defaults false and REQUIRED.
TEST(UserStoreTest, LaterReadsUseTheExistingRowAndItsNulls)
{
    TestStores stores;
    UserService &service = *stores.users;
    EXPECT_EQ(waitForTask(service.wakeUpCalls()), 0);
    EXPECT_FALSE(waitForTask(service.isOnboardingComplete()));
    EXPECT_EQ(waitForTask(service.privacyPolicyStatus()), PrivacyPolicyStatus::REQUIRED);
    EXPECT_EQ(stores.dump(settings), std::vector<std::string>{"NULL|0|NULL"});
}

TEST(UserStoreTest, WritesChangeEveryRowOrInsertOne)
{
    TestStores stores;
    UserService &service = *stores.users;
    // With no row yet, the write inserts one holding only the written column, DECLINED stored as
    // 2.
    waitForTask(service.setPrivacyPolicyStatus(PrivacyPolicyStatus::DECLINED));
    EXPECT_EQ(stores.dump(settings), std::vector<std::string>{"NULL|NULL|2"});

    // As two first reads at start-up may leave it.
    stores.db().execute(QStringLiteral("INSERT INTO userData (wakeUpCalls) VALUES (0)"));
    // Both writes reach both rows, including the row with NULL privacy status.
    waitForTask(service.setOnboardingComplete(true));
    waitForTask(service.setWakeUpCalls(50));
    // In id order: the row the first write inserted, then the one inserted by hand.
    EXPECT_EQ(stores.dump(settings), (std::vector<std::string>{"1|50|2", "1|50|NULL"}));
    EXPECT_TRUE(waitForTask(service.isOnboardingComplete()));
    EXPECT_EQ(waitForTask(service.wakeUpCalls()), 50);
    // Still DECLINED, although the second row holds NULL in that column.
    EXPECT_EQ(waitForTask(service.privacyPolicyStatus()), PrivacyPolicyStatus::DECLINED);

    waitForTask(service.setOnboardingComplete(false));
    waitForTask(service.setPrivacyPolicyStatus(PrivacyPolicyStatus::ACCEPTED));
    // ACCEPTED is stored as 1, and the second row's NULL is overwritten too.
    EXPECT_EQ(stores.dump(settings), (std::vector<std::string>{"0|50|1", "0|50|1"}));
    EXPECT_EQ(waitForTask(service.privacyPolicyStatus()), PrivacyPolicyStatus::ACCEPTED);
}

TEST(UserStoreTest, OnlyOneMeansOnboardedAndUnknownConsentFails)
{
    TestStores stores;
    // Stores 2 for onboardingComplete and 3 for privacyPolicyStatus, values no write in these
    // tests produces.
    stores.db().execute(QStringLiteral("INSERT INTO userData (onboardingComplete, privacyPolicyStatus) VALUES (2, 3)"));
    EXPECT_FALSE(waitForTask(stores.users->isOnboardingComplete()));
    EXPECT_THROW(waitForTask(stores.users->privacyPolicyStatus()), app::StoreError);
}

} // namespace
