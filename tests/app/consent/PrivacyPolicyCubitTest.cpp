/*
 * Tests that the privacy-policy cubit turns analytics and crash reporting on or off to follow the
 * consent status, writes the choice to the user store, and passes each state change to its
 * listeners. Fixture builds a cubit over fresh test stores and two recording collectors. Each test
 * drives the cubit through setIsOpen and setPrivacyPolicyStatus, then checks what the collectors
 * recorded and what the store returns through waitForTask. One test gives the cubit a
 * LinuxAnalytics that writes JSON lines to a temporary file, to show that only entries logged
 * while ACCEPTED reach the file. The last test checks that the constructor rejects null services.
 */
#include "cubit/privacy_policy_cubit/privacy_policy_cubit.h"
#include "platform/plugins/analytics/LinuxAnalytics.h"
#include "services/user.service.h"
#include "support/EventLoop.h"
#include "support/RecordingAnalytics.h"
#include "support/TestStores.h"
#include "support/WaitForTask.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace std::chrono_literals;
using app::PrivacyPolicyCubit;
using app::PrivacyPolicyState;
using app::PrivacyPolicyStatus;
using app::UserService;
using testsupport::RecordingAnalytics;
using testsupport::RecordingCrashReporting;
using testsupport::TestStores;
using testsupport::waitForTask;

struct Fixture
{
    TestStores stores;
    std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
    std::shared_ptr<RecordingCrashReporting> crashes = std::make_shared<RecordingCrashReporting>();

    // The open flag comes from the status: only REQUIRED starts with the dialog open, so a test
    // can start from any loaded status without setting the flag by hand.
    std::unique_ptr<PrivacyPolicyCubit> make(PrivacyPolicyStatus status)
    {
        return std::make_unique<PrivacyPolicyCubit>(
            PrivacyPolicyState{.isOpen = status == PrivacyPolicyStatus::REQUIRED, .status = status},
            PrivacyPolicyCubit::Services{stores.users, analytics, crashes});
    }

    // Blocks until the user store answers. The value is what is on file, not what the cubit holds
    // in its state.
    PrivacyPolicyStatus stored() { return waitForTask(stores.users->privacyPolicyStatus()); }
};

TEST(PrivacyPolicyCubitTest, CollectionFollowsTheLoadedStatusFromTheStart)
{
    struct Case
    {
        PrivacyPolicyStatus status;
        bool collecting;
    };
    // Collection is on only for ACCEPTED. REQUIRED, meaning not yet asked, counts the same as
    // DECLINED.
    for (const Case &c : {Case{PrivacyPolicyStatus::REQUIRED, false}, Case{PrivacyPolicyStatus::ACCEPTED, true},
                          Case{PrivacyPolicyStatus::DECLINED, false}}) {
        SCOPED_TRACE(int(c.status));
        Fixture f;
        const auto cubit = f.make(c.status);
        // switches records every on/off call a collector received. A single entry shows that the
        // constructor set collection exactly once, from the loaded status, before any setter ran.
        EXPECT_EQ(f.analytics->switches, QList<bool>{c.collecting});
        EXPECT_EQ(f.crashes->switches, QList<bool>{c.collecting});
        EXPECT_EQ(cubit->state().isOpen, c.status == PrivacyPolicyStatus::REQUIRED);
    }
}

TEST(PrivacyPolicyCubitTest, AcceptAndDeclineSwitchBothCollectorsStoreTheChoiceAndKeepTheOpenFlag)
{
    Fixture f;
    const auto cubit = f.make(PrivacyPolicyStatus::REQUIRED);
    QList<PrivacyPolicyState> seen;
    // The listener is added after construction, so the initial state is not in seen. The first
    // entry comes from setIsOpen(false).
    cubit->listen(cubit.get(), [&](const PrivacyPolicyState &state) { seen.append(state); });

    cubit->setIsOpen(false);
    cubit->setPrivacyPolicyStatus(PrivacyPolicyStatus::ACCEPTED);
    EXPECT_TRUE(f.analytics->enabled);
    EXPECT_TRUE(f.crashes->enabled);
    EXPECT_EQ(f.stored(), PrivacyPolicyStatus::ACCEPTED);

    cubit->setIsOpen(true);
    cubit->setPrivacyPolicyStatus(PrivacyPolicyStatus::DECLINED);
    EXPECT_FALSE(f.analytics->enabled);
    EXPECT_FALSE(f.crashes->enabled);
    EXPECT_EQ(f.stored(), PrivacyPolicyStatus::DECLINED);

    // One state per setter call, four in all. A status change keeps the open flag set just before
    // it, e.g. {false, ACCEPTED} follows setIsOpen(false).
    const QList<PrivacyPolicyState> expected = {
        {false, PrivacyPolicyStatus::REQUIRED},
        {false, PrivacyPolicyStatus::ACCEPTED},
        {true, PrivacyPolicyStatus::ACCEPTED},
        {true, PrivacyPolicyStatus::DECLINED},
    };
    EXPECT_EQ(seen, expected);
}

TEST(PrivacyPolicyCubitTest, AFailedStoreKeepsTheChoiceForThisRunAndLeavesTheOldStatusForTheNext)
{
    Fixture f;
    const auto cubit = f.make(PrivacyPolicyStatus::REQUIRED);
    // Renaming the table makes the store's write fail while the cubit itself is left alone.
    f.stores.db().execute(QStringLiteral("ALTER TABLE userData RENAME TO userDataAway"));

    cubit->setPrivacyPolicyStatus(PrivacyPolicyStatus::ACCEPTED);
    // Gives the failing background write time to finish, so the checks below see the state after
    // that failure.
    testsupport::runFor(50ms);
    EXPECT_EQ(cubit->state().status, PrivacyPolicyStatus::ACCEPTED);
    EXPECT_TRUE(f.analytics->enabled);

    // The next start reads what is on file: still not asked.
    f.stores.db().execute(QStringLiteral("ALTER TABLE userDataAway RENAME TO userData"));
    // With the table back under its name, the store still returns REQUIRED: the failed write
    // changed nothing on file.
    EXPECT_EQ(f.stored(), PrivacyPolicyStatus::REQUIRED);
}

// The analytics file gets lines only while the consent is ACCEPTED.
TEST(PrivacyPolicyCubitTest, AnalyticsFileHoldsOnlyWhatWasLoggedWhileAccepted)
{
    TestStores stores;
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("analytics.jsonl"));
    // A file-backed analytics plugin that writes one JSON object per line to path, so the test can
    // read back what actually got through.
    const auto analytics = std::make_shared<platform::plugins::LinuxAnalytics>(path);
    const auto crashes = std::make_shared<RecordingCrashReporting>();
    // Starting at REQUIRED means collection starts off, so before_consent must not be written.
    PrivacyPolicyCubit cubit(PrivacyPolicyState{true, PrivacyPolicyStatus::REQUIRED},
                             PrivacyPolicyCubit::Services{stores.users, analytics, crashes});

    analytics->logEvent(QStringLiteral("before_consent"));
    cubit.setPrivacyPolicyStatus(PrivacyPolicyStatus::ACCEPTED);
    analytics->logEvent(QStringLiteral("while_accepted"));
    analytics->logScreenView(QStringLiteral("Home"));
    cubit.setPrivacyPolicyStatus(PrivacyPolicyStatus::DECLINED);
    analytics->logEvent(QStringLiteral("after_decline"));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QStringList written;
    // Each non-empty line is one entry. Events carry an "event" key and screen views a
    // "screenView" key, and the name of each is collected in order.
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        written.append(object.contains(QStringLiteral("event"))
                           ? object.value(QStringLiteral("event")).toString()
                           : object.value(QStringLiteral("screenView")).toString());
    }
    // Only the two entries logged between accept and decline. Both the one before consent and the
    // one after decline are gone.
    EXPECT_EQ(written, (QStringList{QStringLiteral("while_accepted"), QStringLiteral("Home")}));
    // The stores answer in order: once this read is answered, both background writes have landed.
    EXPECT_EQ(waitForTask(stores.users->privacyPolicyStatus()), PrivacyPolicyStatus::DECLINED);
}

TEST(PrivacyPolicyCubitTest, RefusesMissingServices)
{
    TestStores stores;
    // Null analytics and crash services make the constructor throw std::invalid_argument.
    EXPECT_THROW(PrivacyPolicyCubit(PrivacyPolicyState{}, PrivacyPolicyCubit::Services{stores.users, nullptr, nullptr}),
                 std::invalid_argument);
}

} // namespace
