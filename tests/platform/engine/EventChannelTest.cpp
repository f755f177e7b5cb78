/*
 * Tests an event channel joined across a linked host/App messenger pair. The host side registers a
 * RecordingStreamHandler, which logs the arguments of each listen and cancel and keeps every
 * EventSink it is given. The App side subscribes with callbacks that fill a Received. Events sent
 * through a sink are queued, and they reach App's callbacks only when testsupport::runUntil or
 * drainPostedEvents runs the event loop. So each test sends first, then runs the loop, then checks
 * what arrived.
 */
#include "platform/engine/EventChannel.h"

#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <vector>

using namespace platform::engine;
using namespace std::chrono_literals;

namespace {

// A host stream handler that records what it is asked and keeps each sink.
class RecordingStreamHandler : public StreamHandler
{
public:
    // Records the arguments and the sink before anything else, so a test sees the listen even when
    // it is refused. An event set in sendOnListen is sent from inside the listen, and a set
    // refuseListen is returned as the listen's error.
    std::optional<MethodError> onListen(const EncodableValue &arguments, const EventSink &events) override
    {
        listens.push_back(arguments);
        sinks.push_back(events);
        if (sendOnListen)
            events.success(*sendOnListen);
        return refuseListen;
    }

    // Accepts every cancel and keeps only its arguments for the test to compare.
    std::optional<MethodError> onCancel(const EncodableValue &arguments) override
    {
        cancels.push_back(arguments);
        return std::nullopt;
    }

    std::vector<EncodableValue> listens;
    std::vector<EncodableValue> cancels;
    // Copies of the sinks handed to onListen, in listen order. Tests send through them by index
    // long after onListen has returned.
    std::vector<EventSink> sinks;
    std::optional<EncodableValue> sendOnListen;
    std::optional<MethodError> refuseListen;
};

// What App's side of one subscription received.
struct Received
{
    std::vector<EncodableValue> events;
    std::vector<MethodError> errors;
    int done = 0;

    // Each callback captures this, so the Received must stay alive while the subscription can
    // still deliver; every test keeps it for its whole body. done counts end-of-stream notices.
    EventCallbacks callbacks()
    {
        return {[this](const EncodableValue &event) { events.push_back(event); },
                [this](const MethodError &error) { errors.push_back(error); }, [this] { ++done; }};
    }
};

class EventChannelTest : public ::testing::Test
{
protected:
    EventChannelTest()
    {
        auto [host, app] = BinaryMessenger::createPair();
        hostEnd = std::move(host);
        appEnd = std::move(app);
        // The channel object is a temporary, but the registration made through it stays on the
        // host messenger. The shared handler remains reachable through the fixture's pointer.
        EventChannel(hostEnd.get(), channelName).setStreamHandler(handler);
    }

    // Each call builds a fresh App-side channel on the same name, and subscriptions made from it
    // keep working after the temporary is gone.
    EventChannel appChannel() { return {appEnd.get(), channelName}; }

    const QString channelName = QStringLiteral("pelzu/networkInfo");
    std::unique_ptr<BinaryMessenger> hostEnd;
    std::unique_ptr<BinaryMessenger> appEnd;
    std::shared_ptr<RecordingStreamHandler> handler = std::make_shared<RecordingStreamHandler>();
};

} // namespace

TEST_F(EventChannelTest, DeliversEventsErrorsAndEndInOrder)
{
    Received received;
    const auto subscription = appChannel().listen(EncodableMap{{"watch", true}}, received.callbacks());
    // Waiting for the sink count rather than for an event confirms the listen reached the host
    // before anything is sent.
    ASSERT_TRUE(testsupport::runUntil([&] { return handler->sinks.size() == 1; }));
    EXPECT_EQ(handler->listens.front(), (EncodableValue(EncodableMap{{"watch", true}})));

    const EventSink sink = handler->sinks.front();
    sink.success(true);
    // The error carries a details value, 7, which must arrive unchanged together with its code and
    // message.
    sink.error("PATH", "monitor failed", 7);
    sink.success(false);
    EXPECT_TRUE(received.events.empty()); // not re-entrant: nothing arrives before the event loop runs
    sink.endOfStream();
    sink.success(true); // after the end: dropped
    EXPECT_FALSE(sink.isActive());

    // Waiting for done and then draining once more gives the dropped late event every chance to
    // appear before the vectors are checked.
    ASSERT_TRUE(testsupport::runUntil([&] { return received.done == 1; }));
    testsupport::drainPostedEvents();
    // Successes and errors go to separate vectors, so this checks that the two successes kept
    // their order; the error sent between them is checked next.
    EXPECT_EQ(received.events, (std::vector<EncodableValue>{true, false}));
    ASSERT_EQ(received.errors.size(), 1u);
    EXPECT_EQ(received.errors.front(), (MethodError{"PATH", "monitor failed", 7}));
    EXPECT_EQ(received.done, 1);
    // Reaching the end of stream also marks App's subscription inactive.
    EXPECT_FALSE(subscription.isActive());
}

TEST_F(EventChannelTest, NothingArrivesAfterCancel)
{
    Received received;
    // The handler sends true during onListen, so the first event arrives without the test touching
    // a sink.
    handler->sendOnListen = EncodableValue(true);
    const auto subscription = appChannel().listen({}, received.callbacks());
    ASSERT_TRUE(testsupport::runUntil([&] { return received.events.size() == 1; }));

    const EventSink sink = handler->sinks.front();
    sink.success(false); // already under way when App cancels
    // Cancel takes effect on App's side at once: false was queued before it, yet it never reaches
    // the callbacks, as the final check of events shows.
    subscription.cancel(EncodableValue("bye"));
    EXPECT_FALSE(subscription.isActive());
    // The cancel arguments reach the host's onCancel only after the loop runs.
    ASSERT_TRUE(testsupport::runUntil([&] { return handler->cancels.size() == 1; }));
    EXPECT_EQ(handler->cancels.front(), EncodableValue("bye"));
    // Once the host has processed the cancel, its sink stops accepting, so the success and end
    // sent next are dropped.
    EXPECT_FALSE(sink.isActive());
    sink.success(true);
    sink.endOfStream();
    testsupport::drainPostedEvents();

    EXPECT_EQ(received.events, (std::vector<EncodableValue>{true}));
    // done stays zero because a cancel from App does not call the end-of-stream callback, and the
    // endOfStream sent after it is dropped.
    EXPECT_EQ(received.done, 0);
    subscription.cancel(); // a second cancel does nothing
    testsupport::drainPostedEvents();
    EXPECT_EQ(handler->cancels.size(), 1u);
}

TEST_F(EventChannelTest, SecondListenCancelsTheFirst)
{
    Received first;
    Received second;
    // Listen arguments 1 and 2 let the host's log tell the two listens apart.
    const auto firstSubscription = appChannel().listen(1, first.callbacks());
    ASSERT_TRUE(testsupport::runUntil([&] { return handler->sinks.size() == 1; }));
    handler->sinks[0].success("one");
    ASSERT_TRUE(testsupport::runUntil([&] { return first.events.size() == 1; }));

    handler->sinks[0].success("late"); // sent by the first stream while the second listen is on its way
    const auto secondSubscription = appChannel().listen(2, second.callbacks());
    // The replaced subscription goes inactive as soon as listen returns, before the event loop has
    // run.
    EXPECT_FALSE(firstSubscription.isActive());
    ASSERT_TRUE(testsupport::runUntil([&] { return handler->sinks.size() == 2; }));
    // The host cancelled the first stream before starting the second.
    ASSERT_EQ(handler->cancels.size(), 1u);
    // The cancel the host issues for the replaced stream carries null arguments, unlike an App
    // cancel, which passes its own.
    EXPECT_TRUE(handler->cancels[0].isNull());
    EXPECT_EQ(handler->listens[1], EncodableValue(2));
    EXPECT_FALSE(handler->sinks[0].isActive());

    // The old sink is dead: "stale" here and "late" before are both dropped, so first ends with
    // "one" only.
    handler->sinks[0].success("stale");
    handler->sinks[1].success("two");
    ASSERT_TRUE(testsupport::runUntil([&] { return second.events.size() == 1; }));
    // Cancelling the replaced subscription leaves the new one alone.
    firstSubscription.cancel();
    // The new stream still delivers after the old subscription's cancel, and the cancel count
    // checked below shows that this cancel sent nothing to the host.
    handler->sinks[1].success("three");
    ASSERT_TRUE(testsupport::runUntil([&] { return second.events.size() == 2; }));
    testsupport::drainPostedEvents();

    EXPECT_EQ(first.events, (std::vector<EncodableValue>{"one"}));
    EXPECT_EQ(second.events, (std::vector<EncodableValue>{"two", "three"}));
    EXPECT_EQ(handler->cancels.size(), 1u);
    EXPECT_TRUE(secondSubscription.isActive());
}

TEST_F(EventChannelTest, RefusedOrUnhandledListenIsReportedOnce)
{
    // onListen still runs and records a sink, but returns this error, so the listen fails.
    handler->refuseListen = MethodError{"DENIED", "no monitor", {}};
    Received refused;
    const auto subscription = appChannel().listen({}, refused.callbacks());
    ASSERT_TRUE(testsupport::runUntil([&] { return refused.errors.size() == 1; }));
    EXPECT_EQ(refused.errors.front().code, QStringLiteral("DENIED"));
    EXPECT_FALSE(subscription.isActive());
    // A sink handed to a refused listen is dead from the start.
    EXPECT_FALSE(handler->sinks.front().isActive());

    Received unhandled;
    // No stream handler was ever set on this name, so the listen fails with listenFailedCode
    // instead of reaching a handler.
    const auto nobody = EventChannel(appEnd.get(), "pelzu/nothing").listen({}, unhandled.callbacks());
    ASSERT_TRUE(testsupport::runUntil([&] { return unhandled.errors.size() == 1; }));
    EXPECT_EQ(unhandled.errors.front().code, EventChannel::listenFailedCode);
    EXPECT_FALSE(nobody.isActive());
    testsupport::drainPostedEvents();
    // After a final drain each error count is still one, so each failure is reported exactly once.
    EXPECT_EQ(refused.errors.size() + unhandled.errors.size(), 2u);
    EXPECT_TRUE(refused.events.empty());
}

TEST_F(EventChannelTest, ReplacingTheStreamHandlerSilencesTheOldSink)
{
    Received received;
    const auto subscription = appChannel().listen({}, received.callbacks());
    ASSERT_TRUE(testsupport::runUntil([&] { return handler->sinks.size() == 1; }));

    // Clearing the handler through another temporary channel on the same name deactivates the old
    // sink at once, without running the event loop.
    EventChannel(hostEnd.get(), channelName).setStreamHandler(nullptr);
    EXPECT_FALSE(handler->sinks.front().isActive());
    handler->sinks.front().success(true);
    // Draining afterwards shows that the send made through the deactivated sink never reaches App.
    testsupport::drainPostedEvents();
    EXPECT_TRUE(received.events.empty());
}
