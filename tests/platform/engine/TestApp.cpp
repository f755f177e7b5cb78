// A stand-in for App: a shared library the engine loads, whose entry point
// calls the host over a channel and reports the answer through a test plugin.
#include "TestAppProbe.h"

#include "platform/engine/EngineContext.h"
#include "platform/engine/MethodChannel.h"

using namespace platform::engine;

namespace {

// Built outside the coroutine: GCC 12 rejects string literals in braced initialisers inside coroutines.
EncodableValue echoArguments()
{
    return EncodableMap{{"text", "hello"}};
}

QCoro::Task<void> callHost(BinaryMessenger *messenger, std::shared_ptr<TestAppProbe> probe)
{
    const MethodChannel channel(messenger, QStringLiteral("test/echo"));
    const auto response = co_await channel.invokeMethod(QStringLiteral("echo"), echoArguments());
    probe->answered(response);
}

} // namespace

extern "C" Q_DECL_EXPORT void pelzu_app_main(EngineContext *context)
{
    const auto probe = context->plugins->plugin<TestAppProbe>(QStringLiteral("TestAppProbe"));
    if (!probe)
        return;
    probe->entered(context);
    callHost(context->messenger, probe);
}
