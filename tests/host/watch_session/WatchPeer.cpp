// A watch end in a process of its own, driven line by line on stdin, reporting on stdout.
// Maps travel as hex of the engine's message codec, so the tests see exact value types.
//
//   watch_session_manager_peer <runtime folder> [reply timeout ms]
//     commands: "send <tag> <hex map>", "quit"
//     reports:  "activated <state> <hex context>", "context <hex map>", "reachable <0|1>",
//               "reply <tag> <hex map>", "error <tag> <code name>"

#include "platform/engine/StandardMessageCodec.h"
#include "platform/watchconnectivity/WatchSideSession.h"

#include "support/ProcessLines.h"

#include <QCoreApplication>

#include <cstdio>
#include <functional>
#include <memory>
#include <unistd.h>

using namespace platform::watchconnectivity;
using platform::engine::StandardMessageCodec;

namespace {

constexpr auto reconnectInterval = std::chrono::milliseconds(50);

void say(const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

QString hex(const EncodableMap &map)
{
    return QString::fromLatin1(StandardMessageCodec::encode(EncodableValue(map)).toHex());
}

class PrintingDelegate : public WatchSideSessionDelegate
{
public:
    explicit PrintingDelegate(WatchSideSession &session)
        : _session(session)
    {
    }
    void activationDidComplete(ActivationState state, const std::optional<SessionError> &) override
    {
        say(QStringLiteral("activated %1 %2").arg(int(state)).arg(hex(_session.receivedApplicationContext())));
    }
    void didReceiveApplicationContext(const EncodableMap &context) override
    {
        say(QStringLiteral("context ") + hex(context));
    }
    void reachabilityDidChange() override { say(QStringLiteral("reachable %1").arg(_session.isReachable() ? 1 : 0)); }

private:
    WatchSideSession &_session;
};

void handleLine(WatchSideSession &session, const QString &line)
{
    const QString command = line.section(QLatin1Char(' '), 0, 0);
    const QString tag = line.section(QLatin1Char(' '), 1, 1);
    if (command == QLatin1String("quit")) {
        QCoreApplication::quit();
        return;
    }
    if (command != QLatin1String("send"))
        return;
    const std::optional<EncodableValue> message =
        StandardMessageCodec::decode(QByteArray::fromHex(line.section(QLatin1Char(' '), 2).toLatin1()));
    if (!message || !message->isMap()) {
        say(QStringLiteral("error %1 unreadable-command").arg(tag));
        return;
    }
    session.sendMessage(
        message->toMap(), [tag](const EncodableMap &reply) { say(QStringLiteral("reply %1 %2").arg(tag, hex(reply))); },
        [tag](const SessionError &error) { say(QStringLiteral("error %1 %2").arg(tag, toString(error.code))); });
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fputs("usage: watch_session_manager_peer <runtime folder> [reply timeout ms]\n", stderr);
        return 2;
    }
    WatchSideSession::Options options;
    options.runtimeDirectory = args.value(0);
    if (args.size() > 1)
        options.replyTimeout = std::chrono::milliseconds(args.value(1).toInt());
    options.reconnectInterval = reconnectInterval;
    WatchSideSession session(options);
    PrintingDelegate delegate(session);
    session.setDelegate(&delegate);

    // Quits at the end of stdin, so the test ends the peer by closing its input.
    testsupport::readStdinLines(&session, [&session](const QString &line) { handleLine(session, line); });
    session.activate();
    const int code = QCoreApplication::exec();
    session.setDelegate(nullptr);
    return code;
}
