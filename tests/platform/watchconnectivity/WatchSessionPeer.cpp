// A watch end in a process of its own, driven line by line on stdin, reporting on stdout.
//
//   watch_session_peer session <runtime folder> [reply timeout ms] [reconnect ms]
//     uses WatchSideSession; commands: "send <tag> <json object>", "sendbad <tag>", "quit"
//     reports: "activated <state> <error code name or -> <context json>", "context <json>",
//              "reachable <0|1>", "reply <tag> <json>", "error <tag> <code name>"
//   watch_session_peer raw <runtime folder>
//     speaks frames by hand, without the session's own checks; commands: "oversize",
//     "message-list <id>", "message-intkeys <id>", "garbage", "quit"
//     reports: "connected", "connect-failed", "frame <kind> [<id> <code name>]", "closed"

#include "platform/engine/StandardMessageCodec.h"
#include "platform/watchconnectivity/FrameReader.h"
#include "platform/watchconnectivity/PhoneSideSession.h"
#include "platform/watchconnectivity/WatchSideSession.h"
#include "platform/watchconnectivity/WireMessage.h"

#include "support/ProcessLines.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>

#include <cstdio>
#include <functional>
#include <unistd.h>

using namespace platform::watchconnectivity;
using platform::engine::EncodableList;

namespace {

// Writes one line and flushes straight away, so a parent process reading the pipe sees each report
// as soon as it is made.
void say(const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

// Converts parsed JSON into codec values. JSON has a single number type, so a double with no
// fractional part becomes an integer: 3.0 gives Int 3, while 2.5 stays a Double. Null and
// undefined both give an empty EncodableValue.
EncodableValue fromJson(const QJsonValue &json)
{
    switch (json.type()) {
    case QJsonValue::Bool:
        return EncodableValue(json.toBool());
    case QJsonValue::Double: {
        const double number = json.toDouble();
        if (number == double(qint64(number)))
            return EncodableValue(qint64(number));
        return EncodableValue(number);
    }
    case QJsonValue::String:
        return EncodableValue(json.toString());
    case QJsonValue::Array: {
        EncodableList list;
        for (const QJsonValue &item : json.toArray())
            list.push_back(fromJson(item));
        return EncodableValue(std::move(list));
    }
    case QJsonValue::Object: {
        EncodableMap map;
        const QJsonObject object = json.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            map.insert(EncodableValue(it.key()), fromJson(it.value()));
        return EncodableValue(std::move(map));
    }
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return EncodableValue();
}

// Converts a codec value into JSON for reports. Bytes become a hex string, and a map key that is
// not a string is written with toDebugString, because JSON object keys must be strings.
QJsonValue toJson(const EncodableValue &value)
{
    switch (value.type()) {
    case EncodableValue::Type::Null:
        return QJsonValue::Null;
    case EncodableValue::Type::Bool:
        return value.toBool();
    case EncodableValue::Type::Int:
        return qint64(value.toInt());
    case EncodableValue::Type::Double:
        return value.toDouble();
    case EncodableValue::Type::String:
        return value.toString();
    case EncodableValue::Type::Bytes:
        return QString::fromLatin1(value.toBytes().toHex());
    case EncodableValue::Type::List: {
        QJsonArray array;
        for (const EncodableValue &item : value.toList())
            array.append(toJson(item));
        return array;
    }
    case EncodableValue::Type::Map: {
        QJsonObject object;
        for (const auto &[key, item] : value.toMap())
            object.insert(key.isString() ? key.toString() : key.toDebugString(), toJson(item));
        return object;
    }
    }
    return QJsonValue::Null;
}

// Writes a map as compact JSON, so a report that carries it stays on one stdout line.
QString compact(const EncodableMap &map)
{
    return QString::fromUtf8(QJsonDocument(toJson(EncodableValue(map)).toObject()).toJson(QJsonDocument::Compact));
}

// Calls `onLine` for every line on stdin; quits the application at its end.
void readCommands(QObject *context, std::function<void(const QString &)> onLine)
{
    testsupport::readStdinLines(context, std::move(onLine));
}

// Prints the watch session's callbacks as report lines. The activation line also carries the
// application context the session had received by then.
class PrintingDelegate : public WatchSideSessionDelegate
{
public:
    explicit PrintingDelegate(WatchSideSession &session)
        : _session(session)
    {
    }
    void activationDidComplete(ActivationState state, const std::optional<SessionError> &error) override
    {
        // The state is printed as its enum number, and the error as its code name or "-" when
        // there is none.
        say(QStringLiteral("activated %1 %2 %3")
                .arg(int(state))
                .arg(error ? toString(error->code) : QStringLiteral("-"))
                .arg(compact(_session.receivedApplicationContext())));
    }
    void didReceiveApplicationContext(const EncodableMap &context) override
    {
        say(QStringLiteral("context ") + compact(context));
    }
    void reachabilityDidChange() override { say(QStringLiteral("reachable %1").arg(_session.isReachable() ? 1 : 0)); }

private:
    WatchSideSession &_session;
};

// Runs the session mode. The arguments are the runtime folder, then an optional reply timeout and
// an optional reconnect interval, both in milliseconds; any that are left out keep the Options
// defaults.
int runSession(const QStringList &args)
{
    WatchSideSession::Options options;
    options.runtimeDirectory = args.value(0);
    if (args.size() > 1)
        options.replyTimeout = std::chrono::milliseconds(args.value(1).toInt());
    if (args.size() > 2)
        options.reconnectInterval = std::chrono::milliseconds(args.value(2).toInt());
    WatchSideSession session(options);
    PrintingDelegate delegate(session);
    session.setDelegate(&delegate);

    // Each line splits on spaces: the first word is the command and the second is the tag that
    // labels its reply or error. For send, everything from the third word on is the JSON object.
    readCommands(&session, [&session](const QString &line) {
        const QString command = line.section(QLatin1Char(' '), 0, 0);
        const QString tag = line.section(QLatin1Char(' '), 1, 1);
        auto onReply = [tag](const EncodableMap &reply) {
            say(QStringLiteral("reply %1 %2").arg(tag, compact(reply)));
        };
        auto onError = [tag](const SessionError &error) {
            say(QStringLiteral("error %1 %2").arg(tag, toString(error.code)));
        };
        if (command == QLatin1String("send")) {
            const QByteArray json = line.section(QLatin1Char(' '), 2).toUtf8();
            // Text that is not a JSON object parses to an empty object, so the session is asked to
            // send an empty message.
            session.sendMessage(fromJson(QJsonDocument::fromJson(json).object()).toMap(), onReply, onError);
        } else if (command == QLatin1String("sendbad")) {
            // Sends a map whose only key is the integer 1 instead of a string.
            session.sendMessage(EncodableMap{{EncodableValue(1), EncodableValue("one")}}, onReply, onError);
        } else if (command == QLatin1String("quit")) {
            QCoreApplication::quit();
        }
    });
    // Activation starts only once the command reader is in place, and exec runs until quit.
    session.activate();
    return QCoreApplication::exec();
}

// Runs the raw mode. It connects straight to the phone side's socket, writes frames by hand and
// reports every frame that comes back.
int runRaw(const QStringList &args)
{
    QLocalSocket socket;
    FrameReader reader;
    QObject::connect(&socket, &QLocalSocket::connected, &socket, [] { say(QStringLiteral("connected")); });
    // connect-failed is reported only while the socket is unconnected, so an error on a connection
    // that was made is not reported as a failed connect.
    QObject::connect(&socket, &QLocalSocket::errorOccurred, &socket, [&socket](QLocalSocket::LocalSocketError) {
        if (socket.state() == QLocalSocket::UnconnectedState)
            say(QStringLiteral("connect-failed"));
    });
    QObject::connect(&socket, &QLocalSocket::disconnected, &socket, [] { say(QStringLiteral("closed")); });
    QObject::connect(&socket, &QLocalSocket::readyRead, &socket, [&socket, &reader] {
        // FrameReader buffers partial reads. next hands out one complete payload at a time until
        // no whole frame is left.
        reader.append(socket.readAll());
        while (std::optional<QByteArray> payload = reader.next()) {
            const std::optional<WireMessage> message = decodeWireMessage(*payload);
            if (!message) {
                // A payload that doesn't decode as a wire message is reported, and reading goes on
                // with the next frame.
                say(QStringLiteral("frame invalid"));
                continue;
            }
            // The array is indexed by the kind's enum value, so its order has to follow WireKind.
            static const char *const names[] = {"welcome", "busy", "context", "message", "reply", "failure"};
            QString line = QStringLiteral("frame ") + QLatin1String(names[int(message->kind)]);
            if (message->kind == WireKind::Failure)
                line += QStringLiteral(" %1 %2").arg(message->id).arg(toString(message->error));
            say(line);
        }
    });

    auto sendMessage = [&socket](qint64 id, EncodableValue body) {
        WireMessage message;
        message.kind = WireKind::Message;
        message.id = id;
        message.body = std::move(body);
        socket.write(frame(encodeWireMessage(message)));
    };
    // The second word is read as the message id; toLongLong gives 0 when it is missing.
    readCommands(&socket, [&](const QString &line) {
        const QString command = line.section(QLatin1Char(' '), 0, 0);
        const qint64 id = line.section(QLatin1Char(' '), 1, 1).toLongLong();
        if (command == QLatin1String("oversize")) {
            // Announces one byte over the cap and starts sending; the phone must not wait for the rest.
            QByteArray header = frame(QByteArray(1, 'x')).left(frameHeaderSize);
            const quint32 length = quint32(maxFramePayload + 1);
            header[0] = char(length >> 24);
            header[1] = char(length >> 16);
            header[2] = char(length >> 8);
            header[3] = char(length);
            // Only 64 KiB follow, far less than the announced length.
            socket.write(header + QByteArray(64 * 1024, 'x'));
        } else if (command == QLatin1String("message-list")) {
            // The body is a list instead of a map.
            sendMessage(id, EncodableValue(EncodableList{EncodableValue("action"), EncodableValue("devices")}));
        } else if (command == QLatin1String("message-intkeys")) {
            // The body is a map with an integer key.
            sendMessage(id, EncodableValue(EncodableMap{{EncodableValue(1), EncodableValue("devices")}}));
        } else if (command == QLatin1String("garbage")) {
            // A well-formed frame whose payload is an encoded empty list instead of an encoded
            // wire message.
            socket.write(frame(platform::engine::StandardMessageCodec::encode(EncodableValue(EncodableList{}))));
        } else if (command == QLatin1String("quit")) {
            QCoreApplication::quit();
        }
    });
    // The socket path is the runtime folder joined with the phone side's socket name.
    socket.connectToServer(args.value(0) + QLatin1Char('/') + PhoneSideSession::socketName());
    return QCoreApplication::exec();
}

} // namespace

// Drops the program name: the first argument picks the mode and the rest go to that mode. A
// missing or unknown mode prints the usage line and exits with 2.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString mode = args.value(0);
    if (mode == QLatin1String("session"))
        return runSession(args.mid(1));
    if (mode == QLatin1String("raw"))
        return runRaw(args.mid(1));
    std::fputs("usage: watch_session_peer session|raw <runtime folder> ...\n", stderr);
    return 2;
}
