/*
 * Tests a method channel across a linked host/App messenger pair. The host registers a handler
 * that receives each MethodCall with a MethodResult to answer at once or later. App calls
 * invokeMethod, which returns a QCoro task held in a TaskResult. Replies arrive only when the
 * event loop runs, and each answer is matched to its own call whatever order the answers come in.
 * The tests also cover a channel with no handler, malformed call bytes, and either messenger end
 * being destroyed while a call is outstanding.
 */
#include "TaskResult.h"

#include "platform/engine/MethodChannel.h"
#include "platform/engine/StandardMethodCodec.h"

#include "support/EventLoop.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

using namespace platform::engine;
using namespace std::chrono_literals;

namespace {

class MethodChannelTest : public ::testing::Test
{
protected:
    MethodChannelTest()
    {
        // createPair returns two linked ends; what the host end handles is what the App end
        // reaches.
        auto [host, app] = BinaryMessenger::createPair();
        hostEnd = std::move(host);
        appEnd = std::move(app);
    }

    // Both helpers build a new channel object on each call. A handler set through one temporary
    // keeps answering after that temporary is gone, and every test relies on this.
    MethodChannel hostChannel(const QString &name = QStringLiteral("pelzu/ping")) { return {hostEnd.get(), name}; }
    MethodChannel appChannel(const QString &name = QStringLiteral("pelzu/ping")) { return {appEnd.get(), name}; }

    // Waits for the answer. If the wait ends without one, it returns a MalformedReply response
    // instead of reading the empty result, so the caller never dereferences an empty value and the
    // failure shows as a mismatch.
    MethodResponse invoke(const QString &method, const EncodableValue &arguments = {})
    {
        TaskResult<MethodResponse> result(appChannel().invokeMethod(method, arguments));
        EXPECT_TRUE(result.wait());
        return result.ready() ? result.value() : MethodResponse::of(MethodResponse::Kind::MalformedReply);
    }

    std::unique_ptr<BinaryMessenger> hostEnd;
    std::unique_ptr<BinaryMessenger> appEnd;
};

} // namespace

TEST_F(MethodChannelTest, HandlerAnswersValueErrorOrNotImplemented)
{
    std::vector<MethodCall> calls;
    // Answers by method name. ping divides the timeout argument by 1000, so 60000 becomes 60.0;
    // fail returns an error with a details map; any other method is not implemented.
    hostChannel().setMethodCallHandler([&](const MethodCall &call, const MethodResult &result) {
        calls.push_back(call);
        if (call.method == u"ping")
            result.success(call.arguments.value(u"timeout").toDouble() / 1000.0);
        else if (call.method == u"fail")
            result.error("UNAVAILABLE", "ping failed",
                         EncodableMap{{"domain", "PlainPingErrorDomain"}, {"code", -100}});
        else
            result.notImplemented();
    });

    const EncodableValue arguments = EncodableMap{{"ipAddress", "192.168.1.20"}, {"timeout", 60000}};
    EXPECT_EQ(invoke("ping", arguments), MethodResponse::success(60.0));
    ASSERT_EQ(calls.size(), 1u);
    // The handler sees exactly the method name and arguments that App sent.
    EXPECT_EQ(calls[0], (MethodCall{"ping", arguments}));

    const auto error = invoke("fail");
    EXPECT_EQ(error.kind, MethodResponse::Kind::Error);
    EXPECT_EQ(error.error.code, QStringLiteral("UNAVAILABLE"));
    EXPECT_EQ(error.error.message, QStringLiteral("ping failed"));
    // Details come back as a map whose entries are read by key, with the number still an integer.
    EXPECT_EQ(error.error.details.value(u"code"), EncodableValue(-100));
    EXPECT_EQ(error.error.details.value(u"domain"), EncodableValue("PlainPingErrorDomain"));

    // An unknown method does reach the handler, which answers NotImplemented; this differs from
    // NoHandler, where nothing is registered at all.
    EXPECT_EQ(invoke("reboot").kind, MethodResponse::Kind::NotImplemented);
}

TEST_F(MethodChannelTest, ChannelWithoutHandlerIsADistinctOutcome)
{
    // Before any handler is set, the call completes with NoHandler rather than hanging or failing
    // as malformed.
    EXPECT_EQ(invoke("ping").kind, MethodResponse::Kind::NoHandler);

    hostChannel().setMethodCallHandler([](const MethodCall &, const MethodResult &result) { result.success(true); });
    EXPECT_EQ(invoke("ping"), MethodResponse::success(true));
    // Another channel's handler does not answer this one.
    TaskResult<MethodResponse> other(appChannel("pelzu/watch").invokeMethod("syncDevices"));
    ASSERT_TRUE(other.wait());
    EXPECT_EQ(other.value().kind, MethodResponse::Kind::NoHandler);

    // An empty handler removes the registration, which returns the channel to NoHandler.
    hostChannel().setMethodCallHandler({});
    EXPECT_EQ(invoke("ping").kind, MethodResponse::Kind::NoHandler);
}

TEST_F(MethodChannelTest, RepliesComeFromTheEventLoopNeverReentrantly)
{
    bool handlerRan = false;
    std::optional<bool> readyRightAfterAnswer;
    // The result is emplaced only after the handler is set, yet the handler reads it. This works
    // because the handler runs later, from the event loop.
    std::optional<TaskResult<MethodResponse>> result;
    hostChannel().setMethodCallHandler([&](const MethodCall &, const MethodResult &answer) {
        handlerRan = true;
        answer.success(1); // answered at once, still delivered later
        answer.success(2); // a second answer is ignored
        // Records readiness right after answering, to show that the answer is not delivered
        // synchronously inside the handler.
        readyRightAfterAnswer = result->ready();
    });

    result.emplace(appChannel().invokeMethod("ping"));
    // invokeMethod only queues the call, so the handler has not yet run when it returns.
    EXPECT_FALSE(handlerRan);
    EXPECT_FALSE(result->ready());

    ASSERT_TRUE(result->wait());
    ASSERT_TRUE(readyRightAfterAnswer.has_value());
    EXPECT_FALSE(*readyRightAfterAnswer);
    // App receives the first of the two answers.
    EXPECT_EQ(result->value(), MethodResponse::success(1));
}

TEST_F(MethodChannelTest, EachCallGetsItsOwnAnswerWhenAnsweredLater)
{
    std::vector<std::pair<MethodCall, MethodResult>> pending;
    hostChannel().setMethodCallHandler(
        [&](const MethodCall &call, const MethodResult &result) { pending.emplace_back(call, result); });

    std::vector<TaskResult<MethodResponse>> results;
    // Three calls with arguments 0, 1 and 2, each kept in its own TaskResult.
    for (int i = 0; i < 3; ++i)
        results.emplace_back(appChannel().invokeMethod("ping", i));
    ASSERT_TRUE(testsupport::runUntil([&] { return pending.size() == 3; }));
    // Draining after the handler holds all three calls confirms that running the loop alone
    // produces no answer.
    testsupport::drainPostedEvents();
    for (const auto &result : results)
        EXPECT_FALSE(result.ready());

    // Answered in reverse order, from a timer, as a ping's answer would be.
    QObject context;
    // Each zero-delay timer is tied to context, so Qt drops any still pending when the test
    // returns.
    for (auto it = pending.rbegin(); it != pending.rend(); ++it) {
        const auto [call, result] = *it;
        // The timer captures copies of the call and its MethodResult, so answering does not depend
        // on the pending vector.
        QTimer::singleShot(0, &context, [call, result] { result.success(call.arguments.toInt() * 10); });
    }
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(results[i].wait());
        // Call i was answered with i times 10 (for example, 2 gives 20) even though the answers
        // went out in reverse order, so replies are matched per call.
        EXPECT_EQ(results[i].value(), MethodResponse::success(i * 10));
    }
}

TEST_F(MethodChannelTest, CallerChannelMayGoAwayWhileWaiting)
{
    std::optional<MethodResult> pending;
    hostChannel().setMethodCallHandler([&](const MethodCall &, const MethodResult &result) { pending = result; });

    std::optional<TaskResult<MethodResponse>> result;
    {
        // The App channel object is destroyed right after invoking, and the pending call must not
        // depend on it.
        const MethodChannel temporary(appEnd.get(), "pelzu/ping");
        result.emplace(temporary.invokeMethod("ping"));
    }
    ASSERT_TRUE(testsupport::runUntil([&] { return pending.has_value(); }));
    // The host answers after the caller's channel is gone, and the value still reaches the task.
    pending->success(3.4);
    ASSERT_TRUE(result->wait());
    EXPECT_EQ(result->value(), MethodResponse::success(3.4));
}

TEST_F(MethodChannelTest, MalformedCallBytesGetAnErrorNotACrash)
{
    bool handlerRan = false;
    hostChannel().setMethodCallHandler([&](const MethodCall &, const MethodResult &) { handlerRan = true; });

    std::optional<MessengerReply> reply;
    // Raw bytes go straight through the messenger and skip the codec, so the channel itself has to
    // reject them.
    appEnd->send("pelzu/ping", QByteArray::fromHex("0505"), [&](const MessengerReply &r) { reply = r; });
    ASSERT_TRUE(testsupport::runUntil([&] { return reply.has_value(); }));
    // The bytes never reach the handler; the channel replies with an encoded error envelope
    // instead.
    EXPECT_FALSE(handlerRan);
    const auto response = StandardMethodCodec::decodeEnvelope(reply->bytes);
    EXPECT_EQ(response.kind, MethodResponse::Kind::Error);
    EXPECT_EQ(response.error.code, MethodChannel::malformedCallCode);
}

TEST_F(MethodChannelTest, SurvivesEitherEndGoingAway)
{
    std::optional<MethodResult> pending;
    hostChannel().setMethodCallHandler([&](const MethodCall &, const MethodResult &result) { pending = result; });
    TaskResult<MethodResponse> abandoned(appChannel().invokeMethod("ping"));
    ASSERT_TRUE(testsupport::runUntil([&] { return pending.has_value(); }));

    // App's end is gone: the late answer cannot be delivered, yet the caller is not left hanging.
    appEnd.reset();
    // Answering after App's end is gone must not crash, and dropping the MethodResult right after
    // leaves no answer pending.
    pending->success(1.0);
    pending.reset();
    ASSERT_TRUE(abandoned.wait());
    // The caller whose end vanished finishes with NoHandler, not with the late value.
    EXPECT_EQ(abandoned.value().kind, MethodResponse::Kind::NoHandler);

    // The host's end is gone: calls from a new App end hear that nobody handles them.
    auto [host, app] = BinaryMessenger::createPair();
    // The host end is destroyed before any call is made.
    host.reset();
    TaskResult<MethodResponse> orphan(MethodChannel(app.get(), "pelzu/ping").invokeMethod("ping"));
    // Even with no peer, the answer is not given synchronously; only running the loop produces
    // NoHandler.
    EXPECT_FALSE(orphan.ready());
    ASSERT_TRUE(orphan.wait());
    EXPECT_EQ(orphan.value().kind, MethodResponse::Kind::NoHandler);
}
