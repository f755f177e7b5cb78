// A stand-in for App: what it sees at its entry and the host's answers to its
// calls go to stdout, one line each; then it ends the program.
#include "platform/engine/EngineContext.h"
#include "platform/engine/MethodChannel.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

using namespace platform::engine;

namespace {

void say(const QString &line)
{
    QTextStream(stdout) << line << Qt::endl;
}

QString describe(const MethodResponse &response)
{
    switch (response.kind) {
    case MethodResponse::Kind::Success:
        return response.value.toDebugString();
    case MethodResponse::Kind::Error:
        return QStringLiteral("error ") + response.error.code;
    case MethodResponse::Kind::NotImplemented:
        return QStringLiteral("not implemented");
    case MethodResponse::Kind::NoHandler:
        return QStringLiteral("no handler");
    case MethodResponse::Kind::MalformedReply:
        return QStringLiteral("malformed");
    }
    return {};
}

// Built outside the coroutine: GCC 12 rejects string literals in braced initialisers inside coroutines.
EncodableValue wakeArguments()
{
    return EncodableMap{{"ipAddress", "127.0.0.1"},
                        {"macAddress", "AA:BB:CC:DD:EE:FF"},
                        {"port", qEnvironmentVariableIntValue("PELZU_TEST_WAKE_PORT")}};
}

QCoro::Task<void> callHost(BinaryMessenger *messenger)
{
    const auto wake = co_await MethodChannel(messenger, QStringLiteral("pelzu/wakeOnLan"))
                          .invokeMethod(QStringLiteral("wakeOnLan"), wakeArguments());
    say(QStringLiteral("wakeOnLan: ") + describe(wake));
    const auto sync =
        co_await MethodChannel(messenger, QStringLiteral("pelzu/watch")).invokeMethod(QStringLiteral("syncDevices"));
    say(QStringLiteral("syncDevices: ") + describe(sync));
    const auto reload = co_await MethodChannel(messenger, QStringLiteral("pelzu/controlCenter"))
                            .invokeMethod(QStringLiteral("reloadAllControls"));
    say(QStringLiteral("reloadAllControls: ") + describe(reload));
    QCoreApplication::exit(0);
}

} // namespace

extern "C" Q_DECL_EXPORT void pelzu_app_main(EngineContext *context)
{
    say(QStringLiteral("plugins: ") + context->plugins->pluginKeys().join(u','));
    // The watch session is activated before App runs.
    const QString watchSocket = qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/pelzu/watch-session.sock");
    say(QStringLiteral("watch session: ") +
        (QFile::exists(watchSocket) ? QStringLiteral("listening") : QStringLiteral("absent")));
    callHost(context->messenger);
}
