/*
 * Runs the engine on a test App library with a host that, once the engine is ready, opens an echo
 * channel on the registrar's messenger and registers a recording probe plugin. The probe writes
 * into the host's own log, so one list shows that the host hears "ready" before the App's entry
 * point runs. The probe also shows that the entry point runs on the main thread, with a context
 * holding the engine's App messenger and plugin registry. The reply to the App's call arrives only
 * once the event loop runs. A second run, a missing library or a library without the entry point
 * each fail with a typed error.
 */
#include "TestAppProbe.h"

#include "platform/engine/Engine.h"
#include "platform/engine/MethodChannel.h"

#include "support/EventLoop.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <vector>

using namespace platform::engine;

namespace {

// Records what the test App reports through TestAppProbe: the context and thread at entry, and the
// reply it received.
class RecordingProbe : public TestAppProbe
{
public:
    explicit RecordingProbe(std::vector<QString> *log)
        : _log(log)
    {
    }

    void entered(EngineContext *context) override
    {
        _log->push_back(QStringLiteral("entry"));
        enteredContext = context;
        enteredOnMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
    }

    void answered(const MethodResponse &answer) override { response = answer; }

    EngineContext *enteredContext = nullptr;
    bool enteredOnMainThread = false;
    std::optional<MethodResponse> response;

private:
    std::vector<QString> *_log;
};

// The host's part: once the engine is ready, a channel on the registrar's messenger and the probe plugin.
class TestHost : public ImplicitEngineDelegate
{
public:
    void didInitializeImplicitEngine(Engine &engine) override
    {
        log.push_back(QStringLiteral("ready"));
        const MethodChannel channel(engine.applicationRegistrar().messenger(), QStringLiteral("test/echo"));
        // A call without a text argument would be echoed back as a null, since value gives null
        // for an absent key.
        channel.setMethodCallHandler([](const MethodCall &call, const MethodResult &result) {
            if (call.method == u"echo")
                result.success(EncodableMap{{"echo", call.arguments.value(u"text")}});
            else
                result.notImplemented();
        });
        engine.pluginRegistry().registerPlugin<TestAppProbe>(QStringLiteral("TestAppProbe"), probe);
    }

    std::vector<QString> log;
    // The probe writes into log, so entries from the host and from the App land in one list, in
    // the order they happened.
    std::shared_ptr<RecordingProbe> probe = std::make_shared<RecordingProbe>(&log);
};

} // namespace

TEST(Engine, LoadsAppReportsReadyThenRunsItsEntryPoint)
{
    Engine engine;
    TestHost host;
    const auto error = engine.run(QStringLiteral(PELZU_TEST_APP_LIBRARY), host);
    ASSERT_FALSE(error.has_value()) << error->reason.toStdString();

    EXPECT_EQ(host.log, (std::vector<QString>{"ready", "entry"}));
    EXPECT_TRUE(host.probe->enteredOnMainThread);
    ASSERT_NE(host.probe->enteredContext, nullptr);
    EXPECT_EQ(host.probe->enteredContext->messenger, &engine.appMessenger());
    EXPECT_EQ(host.probe->enteredContext->plugins, &engine.pluginRegistry());
    // The host's registrar uses hostMessenger while the App's context got appMessenger, so the two
    // sides hold different messengers.
    EXPECT_EQ(engine.applicationRegistrar().messenger(), &engine.hostMessenger());

    // App's call is answered from the event loop, after the entry point has returned.
    EXPECT_FALSE(host.probe->response.has_value());
    ASSERT_TRUE(testsupport::runUntil([&] { return host.probe->response.has_value(); }));
    EXPECT_EQ(*host.probe->response, MethodResponse::success(EncodableMap{{"echo", "hello"}}));

    // The same engine is run again, and the second run is refused with AlreadyStarted.
    const auto again = engine.run(QStringLiteral(PELZU_TEST_APP_LIBRARY), host);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->kind, EngineError::Kind::AlreadyStarted);
}

TEST(Engine, MissingLibraryOrEntryPointFailsClearly)
{
    struct Case
    {
        QString path;
        EngineError::Kind kind;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("/nonexistent/libApp.so"), EngineError::Kind::LibraryNotLoaded},
        {QStringLiteral(PELZU_TEST_NOT_AN_APP_LIBRARY), EngineError::Kind::EntryPointMissing},
    };
    for (const auto &c : cases) {
        // Each case gets a fresh engine and host, since one engine runs only once.
        Engine engine;
        TestHost host;
        const auto error = engine.run(c.path, host);
        ASSERT_TRUE(error.has_value()) << c.path.toStdString();
        EXPECT_EQ(error->kind, c.kind) << error->reason.toStdString();
        EXPECT_FALSE(error->reason.isEmpty());
        EXPECT_TRUE(host.log.empty()) << "the host must not hear 'ready' when App cannot run";
    }
}
