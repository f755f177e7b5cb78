/*
 * Tests for the watch model: how a WatchDevice is read from a payload entry, the exact raw
 * spellings of each DeviceAction, the WatchTexts catalog per language, and the ActionProgress
 * state machine. The ActionProgressTest fixture gives ActionProgress a send function that only
 * queues the action and its completion callback, so nothing is answered until a test calls
 * answer(). Answers go oldest first, which lets a test hold several actions in flight and choose
 * when each ends. The fixture sets a short result time, so the return from sent or failed to idle
 * can be awaited with runUntil.
 */
#include "watch/ActionProgress.h"
#include "watch/DeviceAction.h"
#include "watch/WatchDevice.h"
#include "watch/WatchTexts.h"

#include "../RecordingWatchHaptics.h"

#include "support/EventLoop.h"

#include <QSet>

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace std::chrono_literals;
using platform::engine::EncodableMap;
using testsupport::runFor;
using testsupport::runUntil;
using watch::ActionProgress;
using watch::ActionState;
using watch::DeviceAction;
using watch::WatchDevice;
using watch::WatchTexts;
using watchtest::RecordingWatchHaptics;

TEST(WatchDevice, MadeOnlyFromAnIntegerIdAndATextName)
{
    // One row per entry: the expected device, or nullopt when the entry must be rejected.
    struct Case
    {
        const char *what;
        EncodableMap entry;
        std::optional<WatchDevice> device;
    };
    // Extra keys are ignored and a missing MAC becomes an empty string. An id of 2^40 survives
    // whole, so ids are 64-bit. The text "3" and the double 3.0 are both rejected, so the id must
    // be integer-typed, and a numeric name is rejected as well.
    const Case cases[] = {
        {"all three", EncodableMap{{"id", 3}, {"name", "Desk"}, {"macAddress", "AA:BB"}, {"extra", 1}},
         WatchDevice{3, "Desk", "AA:BB"}},
        {"no MAC", EncodableMap{{"id", 3}, {"name", "Desk"}}, WatchDevice{3, "Desk", ""}},
        {"id beyond 32 bits", EncodableMap{{"id", std::int64_t(1) << 40}, {"name", "Big"}},
         WatchDevice{std::int64_t(1) << 40, "Big", ""}},
        {"id as digits", EncodableMap{{"id", "3"}, {"name", "Desk"}}, std::nullopt},
        {"id as a double", EncodableMap{{"id", 3.0}, {"name", "Desk"}}, std::nullopt},
        {"name a number", EncodableMap{{"id", 3}, {"name", 5}}, std::nullopt},
        {"no id", EncodableMap{{"name", "Desk"}}, std::nullopt},
    };
    for (const Case &c : cases) {
        // Labels any failure inside this iteration with the case name.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(WatchDevice::fromPayloadEntry(c.entry), c.device);
    }
}

TEST(DeviceAction, MadeOnlyFromTheExactRawValues)
{
    QStringList raw;
    // Round-trips every action through rawValue and back, collecting the spellings so the next
    // check also pins the order of allDeviceActions.
    for (DeviceAction action : watch::allDeviceActions) {
        raw << QString(watch::rawValue(action));
        EXPECT_EQ(watch::deviceActionFromRawValue(raw.last()), action);
    }
    EXPECT_EQ(raw, QStringList({"wake", "shutdown", "reboot", "sleep", "lock"}));
    // A capitalised, suffixed, empty or space-prefixed spelling, or another message word, all give
    // nullopt, so matching is exact and case-sensitive.
    for (const char *text : {"Wake", "wake-up", "", " wake", "devices"})
        EXPECT_EQ(watch::deviceActionFromRawValue(QString::fromLatin1(text)), std::nullopt) << text;
}

TEST(WatchTexts, EveryKeyInEveryLanguage)
{
    const char *keys[] = {"Pelzu",  "noDevices", "addDevicesOnIphone",
                          "awake",  "asleep",    "phoneUnreachable",
                          "wakeUp", "shutdown",  "reboot",
                          "sleep",  "lock"};
    using L = WatchTexts::Language;
    // For each language every key must have non-empty text. Equal texts collapse in the QSet, so a
    // set smaller than the 11 keys means two keys share a text.
    for (L language : {L::en, L::de, L::fr, L::zh}) {
        const WatchTexts texts(language);
        QSet<QString> shown;
        for (const char *key : keys) {
            const QString text = texts.text(QLatin1StringView(key));
            EXPECT_FALSE(text.isEmpty()) << key;
            shown.insert(text);
        }
        EXPECT_EQ(shown.size(), qsizetype(std::size(keys))) << "two keys share a text in language " << int(language);
    }
    EXPECT_EQ(WatchTexts(L::de).text(u"awake"), QStringLiteral("Wach"));
    // Only the language decides: French in Canada gives fr, and a language with no catalog falls
    // back to en.
    EXPECT_EQ(WatchTexts::languageFor(QLocale(QLocale::French, QLocale::Canada)), L::fr);
    EXPECT_EQ(WatchTexts::languageFor(QLocale(QLocale::Japanese)), L::en);
}

namespace {

// An ActionProgress whose sends wait for the test to answer them.
class ActionProgressTest : public ::testing::Test
{
protected:
    // The send lambda only records each request, so an action stays in sending until the test
    // calls answer.
    ActionProgressTest()
        : haptics(std::make_shared<RecordingWatchHaptics>())
        , progress(std::make_unique<ActionProgress>(
              [this](DeviceAction action, std::function<void(bool)> done) {
                  sends.push_back({action, std::move(done)});
              },
              haptics))
    {
        // A short result time keeps each wait for the return to idle brief.
        progress->resultTime = 300ms;
    }

    // Answers the oldest unanswered send.
    void answer(bool success)
    {
        ASSERT_FALSE(sends.empty());
        auto done = std::move(sends.front().second);
        sends.erase(sends.begin());
        done(success);
    }

    // Shared with ActionProgress, so the recorded haptics stay readable after progress is
    // destroyed.
    std::shared_ptr<RecordingWatchHaptics> haptics;
    std::vector<std::pair<DeviceAction, std::function<void(bool)>>> sends;
    // Held by unique_ptr so a test can destroy it while sends are still pending.
    std::unique_ptr<ActionProgress> progress;
};

} // namespace

TEST_F(ActionProgressTest, ASendShowsItsResultThenReturnsToIdle)
{
    progress->perform(DeviceAction::shutdown);
    // A second perform on the same action while it is sending makes no new send, as the size check
    // below confirms.
    progress->perform(DeviceAction::shutdown); // ignored while sending
    EXPECT_EQ(progress->state(DeviceAction::shutdown), ActionState::sending);
    ASSERT_EQ(sends.size(), 1u);

    // A failed answer sets failed, shows the unreachable text and plays the failure haptic in the
    // same call, with no event loop needed.
    answer(false);
    EXPECT_EQ(progress->state(DeviceAction::shutdown), ActionState::failed);
    EXPECT_TRUE(progress->showUnreachable());
    EXPECT_EQ(haptics->played, QStringList({"failure"}));
    ASSERT_TRUE(runUntil([&] { return progress->state(DeviceAction::shutdown) == ActionState::idle; }));
    EXPECT_TRUE(progress->showUnreachable()) << "the unreachable text is not hidden by time";

    progress->perform(DeviceAction::lock);
    answer(true);
    EXPECT_EQ(progress->state(DeviceAction::lock), ActionState::sent);
    // A later successful send, even of another action, is what hides the unreachable text.
    EXPECT_FALSE(progress->showUnreachable());
    EXPECT_EQ(haptics->played, QStringList({"failure", "success"}));
    ASSERT_TRUE(runUntil([&] { return progress->state(DeviceAction::lock) == ActionState::idle; }));
}

TEST_F(ActionProgressTest, ActionsProgressApart)
{
    // Two different actions are in flight together; answering the oldest (wake) leaves sleep
    // sending and an untouched action idle.
    progress->perform(DeviceAction::wake);
    progress->perform(DeviceAction::sleep);
    ASSERT_EQ(sends.size(), 2u);
    EXPECT_EQ(sends[0].first, DeviceAction::wake);
    EXPECT_EQ(sends[1].first, DeviceAction::sleep);
    answer(true);
    EXPECT_EQ(progress->state(DeviceAction::wake), ActionState::sent);
    EXPECT_EQ(progress->state(DeviceAction::sleep), ActionState::sending);
    EXPECT_EQ(progress->state(DeviceAction::reboot), ActionState::idle);
}

TEST_F(ActionProgressTest, TheReturnToIdleBelongsToTheEarlierSend)
{
    progress->perform(DeviceAction::wake);
    answer(true);
    ASSERT_EQ(progress->state(DeviceAction::wake), ActionState::sent);
    // A tap on a sent action starts a new send at once...
    progress->perform(DeviceAction::wake);
    EXPECT_EQ(progress->state(DeviceAction::wake), ActionState::sending);
    ASSERT_EQ(sends.size(), 1u);
    // ...which the first send's return to idle overrides while its answer is out.
    ASSERT_TRUE(runUntil([&] { return progress->state(DeviceAction::wake) == ActionState::idle; }));
    // The forced return to idle did not drop the newer send, which can still be answered
    // afterwards.
    EXPECT_EQ(sends.size(), 1u);
    answer(false);
    EXPECT_EQ(progress->state(DeviceAction::wake), ActionState::failed);
    ASSERT_TRUE(runUntil([&] { return progress->state(DeviceAction::wake) == ActionState::idle; }));
}

TEST_F(ActionProgressTest, ASendOutlivesItsProgressAndStillPlaysItsHaptic)
{
    progress->perform(DeviceAction::reboot);
    // Destroys the model while the reboot send is still pending.
    progress.reset(); // the screen went away
    answer(true);     // under AddressSanitizer a dangling pointer would show here
    // The success haptic still plays through the shared haptics object, even though the model is
    // gone.
    EXPECT_EQ(haptics->played, QStringList({"success"}));
    // Runs longer than the 300 ms result time, so any timer the destroyed model left behind would
    // have fired.
    runFor(400ms); // past the result time: no timer of the gone object runs
}
