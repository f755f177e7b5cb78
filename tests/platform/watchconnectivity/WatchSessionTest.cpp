/*
 * Tests the watch-connectivity link between a phone end and a watch end over a Unix socket:
 * FrameReader's length-prefixed framing, PhoneSideSession's folder and socket setup, and message,
 * reply and context exchange. The watch end is either a separate peer process driven by commands
 * on its stdin, whose stdout lines are then checked (Peer), or an in-process nonblocking socket
 * (RawWatch) for behaviour a proper peer never shows. PhoneRecorder records each delegate callback
 * in order. The fixture gives every test a fresh temporary runtime folder, and startPhone
 * activates a phone end on it. Every wait runs the event loop through runUntil or runFor, so both
 * ends keep working while a test blocks.
 */
#include "platform/watchconnectivity/FrameReader.h"
#include "platform/watchconnectivity/PairingRecord.h"
#include "platform/watchconnectivity/PhoneSideSession.h"
#include "platform/watchconnectivity/WatchSideSession.h"
#include "support/Environment.h"
#include "support/EventLoop.h"
#include "support/FdCount.h"
#include "support/ProcessLines.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// Readable QString values in failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

using namespace platform::watchconnectivity;
using platform::engine::EncodableList;
using namespace std::chrono_literals;
using testsupport::runFor;
using testsupport::runUntil;

namespace {

// Path of the built peer executable, set by the build; start() runs it unless a test passes its
// own program.
constexpr auto peerProgram = WATCH_SESSION_PEER_PATH;
constexpr auto reconnect = "50"; // ms between the peer's attempts to reach the phone
// Default watch reply timeout in milliseconds for startSession. It is long, so that NoReply,
// PeerDisconnected and PayloadTooLarge outcomes never turn into ReplyTimedOut by accident; the
// time-out test passes 1000 instead.
constexpr auto longReplyTimeout = "10000";

// The watch end in another process, speaking the line protocol of WatchSessionPeer.cpp.
class Peer
{
public:
    // The peer's stderr goes straight to the test output, so only its stdout lines are gathered
    // into _lines. waitFor and count read them as the event loop delivers them.
    Peer()
    {
        _process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        testsupport::collectLines(_process, _lines);
    }
    // Stopping here means a failed assertion part-way through a test never leaves a peer process
    // behind.
    ~Peer() { stop(); }

    // `wrapper` runs the program (e.g. under another user); `program` replaces the built peer.
    void start(const QStringList &args, const QStringList &wrapper = {}, const QString &program = {})
    {
        const QString peer = program.isEmpty() ? QString::fromUtf8(peerProgram) : program;
        // With a wrapper, its first item is the program to run and the peer path follows the
        // wrapper's own arguments, e.g. setpriv --reuid=65534 … peer raw <runtime>.
        if (wrapper.isEmpty())
            _process.start(peer, args);
        else
            _process.start(wrapper.first(), wrapper.mid(1) + QStringList{peer} + args);
        // ASSERT_TRUE here returns only from start(), not from the test, so a later waitFor on a
        // peer that never started just times out with an empty line.
        ASSERT_TRUE(_process.waitForStarted()) << _process.errorString().toStdString();
    }
    void startSession(const QString &runtime, const char *replyTimeout = longReplyTimeout)
    {
        // Argument order for session mode: mode word, runtime folder, reply timeout in ms,
        // reconnect interval in ms.
        start({QStringLiteral("session"), runtime, QString::fromLatin1(replyTimeout), QString::fromLatin1(reconnect)});
    }

    // One command per line, newline-terminated, since the peer reads its input line by line.
    void command(const QString &line) { _process.write((line + QLatin1Char('\n')).toUtf8()); }

    // The next line, after the last one waited for, that starts with `prefix`.
    QString waitFor(const QString &prefix, std::chrono::milliseconds bound = 10s)
    {
        // Stays empty when nothing matches within `bound`, so an EXPECT_EQ against it fails and
        // shows an empty string.
        QString found;
        runUntil(
            [&] {
                // The scan starts at _cursor and the cursor moves past the line found, skipping
                // every earlier line whatever its prefix. Lines must therefore be waited for in
                // the order the peer prints them: waiting for "error a" and then for "reachable"
                // fails if "reachable 0" came first.
                for (qsizetype i = _cursor; i < _lines.size(); ++i) {
                    if (_lines[i].startsWith(prefix)) {
                        found = _lines[i];
                        _cursor = i + 1;
                        return true;
                    }
                }
                return false;
            },
            bound);
        return found;
    }

    // Unlike waitFor, count looks at every line gathered so far and ignores the cursor; tests use
    // it to prove a line appeared once or never.
    qsizetype count(const QString &prefix) const
    {
        return std::count_if(_lines.begin(), _lines.end(),
                             [&](const QString &line) { return line.startsWith(prefix); });
    }
    const QStringList &lines() const { return _lines; }

    void stop()
    {
        // A no-op once the process has ended, so the destructor after an explicit stop() does
        // nothing.
        if (_process.state() == QProcess::NotRunning)
            return;
        _process.closeWriteChannel(); // the peer quits at the end of its input
        // A peer that has not left 5 s after losing its input is killed, and the test waits again
        // for it to end.
        if (!_process.waitForFinished(5000)) {
            _process.kill();
            _process.waitForFinished(5000);
        }
    }

private:
    QProcess _process;
    QStringList _lines;
    // Index of the first line waitFor has not yet passed over.
    qsizetype _cursor = 0;
};

// Delegate that stores every callback in arrival order, for assertions after the event loop has
// run.
class PhoneRecorder : public PhoneSideSessionDelegate
{
public:
    void activationDidComplete(ActivationState state, const std::optional<SessionError> &error) override
    {
        // startPhone compares this vector's size before and after activate() to detect the new
        // completion.
        activations.push_back({state, error});
    }
    void didReceiveMessage(const EncodableMap &message, const ReplyHandler &reply) override
    {
        messages.push_back(message);
        // onMessage lets a test answer, keep or drop the handler; without one the handler is
        // dropped unanswered.
        if (onMessage)
            onMessage(message, reply);
    }
    // Records the session's state at the time of the callback, read through `session`. That
    // pointer must be set before any watch connects.
    void reachabilityDidChange() override { reachability.push_back(session->isReachable()); }

    // Non-owning; startPhone and the tests point it at the current phone end.
    PhoneSideSession *session = nullptr;
    std::vector<std::pair<ActivationState, std::optional<SessionError>>> activations;
    std::vector<EncodableMap> messages;
    std::vector<bool> reachability;
    std::function<void(const EncodableMap &, const ReplyHandler &)> onMessage;
};

// A one-device context. Tests compare what the watch prints for it against contextJson with the
// same name.
EncodableMap devicesContext(const char *name)
{
    EncodableMap device{{EncodableValue("id"), EncodableValue(3)},
                        {EncodableValue("name"), EncodableValue(name)},
                        {EncodableValue("macAddress"), EncodableValue("AA:BB:CC:DD:EE:FF")}};
    return EncodableMap{{EncodableValue("devices"), EncodableValue(EncodableList{EncodableValue(device)})}};
}

QString contextJson(const char *name)
{
    // Keys appear in the order the peer's lines show them: id, macAddress, name, with devices as
    // the only top-level key.
    return QStringLiteral(R"({"devices":[{"id":3,"macAddress":"AA:BB:CC:DD:EE:FF","name":"%1"}]})")
        .arg(QLatin1String(name));
}

// Uses lstat, so a symbolic link is reported as a link and is not followed. A missing path gives
// 0, which fails both S_ISSOCK and any permission-bit comparison.
mode_t modeOf(const QString &path)
{
    struct stat st
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode;
}

// A watch end in this process on a plain socket, for what a well-behaved peer never does.
class RawWatch
{
public:
    ~RawWatch() { close(); }

    bool connect(const QString &socketPath)
    {
        // SOCK_CLOEXEC keeps this descriptor out of peer processes that the same test starts
        // later.
        _fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Value-initialised, so the bytes after the copied path are zero and supply the path's
        // terminator.
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(socketPath);
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        // Socket failure is checked together with connect, so connect is skipped when no
        // descriptor was made.
        if (_fd < 0 || ::connect(_fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
            return false;
        // Nonblocking only after connect, so the connect itself completes. Later recv calls in
        // pump then return EAGAIN instead of stalling the event loop.
        return ::fcntl(_fd, F_SETFL, O_NONBLOCK) == 0;
    }

    bool send(const QByteArray &bytes)
    {
        // MSG_NOSIGNAL makes a send to a connection the phone closed return an error instead of
        // raising SIGPIPE in the test process. A partial send counts as failure.
        return ::send(_fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
    }

    // The next message from the phone, running the event loop meanwhile; none when the phone
    // closed or nothing came within `bound`.
    std::optional<WireMessage> next(std::chrono::milliseconds bound = 5s)
    {
        std::optional<WireMessage> message;
        runUntil(
            [&] {
                pump();
                // Decodes at most one payload per pass. Further complete frames stay in _reader
                // for the next call, so consecutive next() calls return messages in order.
                if (const auto payload = _reader.next())
                    message = decodeWireMessage(*payload);
                return message.has_value() || _closed;
            },
            bound);
        return message;
    }

    // Whether the phone closed the connection within `bound`.
    bool closedByPhone(std::chrono::milliseconds bound = 5s)
    {
        // Returns runUntil's result: true only if the close was seen before `bound` ran out.
        return runUntil(
            [&] {
                pump();
                return _closed;
            },
            bound);
    }

    void close()
    {
        if (_fd >= 0)
            ::close(_fd);
        // Reset to -1 so the destructor after an explicit close() does not close a descriptor
        // number the process may have reused. _closed is left as it was.
        _fd = -1;
    }

private:
    void pump()
    {
        char buffer[65536];
        // Drains everything the kernel holds, appending it to the reader. A return of 0 means the
        // phone closed. EAGAIN means drained for now; EINTR also just returns, and the next pump
        // retries.
        for (;;) {
            const ssize_t n = ::recv(_fd, buffer, sizeof buffer, 0);
            if (n > 0) {
                _reader.append(QByteArray(buffer, n));
                continue;
            }
            // Any other recv error also counts as closed. Once set, _closed never goes back to
            // false.
            if (n == 0 || (errno != EAGAIN && errno != EINTR))
                _closed = true;
            return;
        }
    }

public:
    int descriptor() const { return _fd; }

private:
    int _fd = -1;
    // Collects received bytes until whole frames can be taken out.
    FrameReader _reader;
    bool _closed = false;
};

// The bytes a well-behaved watch sends for a request with this id and body: an encoded Message
// envelope wrapped by frame().
QByteArray messageFrame(qint64 id, const EncodableMap &body)
{
    WireMessage message;
    message.kind = WireKind::Message;
    message.id = id;
    message.body = EncodableValue(body);
    return frame(encodeWireMessage(message));
}

class WatchSessionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(_temporary.isValid());
        // Only a path: the folder is not created here. Most tests leave its creation to
        // activation, and tests that need it to exist beforehand create it themselves.
        runtime = _temporary.path() + QStringLiteral("/pelzu");
    }

    // An activated phone end on `runtime`, its delegate `phone`.
    std::unique_ptr<PhoneSideSession> startPhone(const platform::localsocket::LocalSocketLimits &limits = {})
    {
        // Default limits unless a test passes tighter ones, e.g. a short frame timeout or a small
        // output queue.
        auto session = std::make_unique<PhoneSideSession>(PhoneSideSession::Options{runtime, limits});
        // Set before activate() so reachabilityDidChange can always read the session.
        phone.session = session.get();
        session->setDelegate(&phone);
        // Some tests call startPhone again with the same recorder. Counting from `before` waits
        // for this activation's completion, not an earlier one.
        const size_t before = phone.activations.size();
        session->activate();
        // EXPECT rather than ASSERT because this function returns a value. The session is returned
        // even if activation never completed.
        EXPECT_TRUE(runUntil([&] { return phone.activations.size() > before; }));
        return session;
    }

    QTemporaryDir _temporary;
    QString runtime;
    PhoneRecorder phone;
};

} // namespace

TEST(FrameReader, ReassemblesFramesFromAnySplitAndStopsAtOversize)
{
    const QByteArray stream = frame("first") + frame(QByteArray()) + frame(QByteArray(70000, 'z'));
    // Chunks of 1 and 3 bytes split headers and payloads at many offsets. 4096 spreads the
    // 70000-byte payload over many appends, and the whole stream in one append must yield all
    // three frames at once.
    for (qsizetype chunk : {qsizetype(1), qsizetype(3), qsizetype(4096), stream.size()}) {
        FrameReader reader;
        QList<QByteArray> payloads;
        for (qsizetype at = 0; at < stream.size(); at += chunk) {
            reader.append(stream.mid(at, chunk));
            // Drains every complete frame after each append, since one append can finish several.
            while (std::optional<QByteArray> payload = reader.next())
                payloads << *payload;
        }
        ASSERT_EQ(payloads.size(), 3) << "chunk " << chunk;
        EXPECT_EQ(payloads[0], "first");
        EXPECT_TRUE(payloads[1].isEmpty());
        EXPECT_EQ(payloads[2], QByteArray(70000, 'z'));
        EXPECT_FALSE(reader.failed());
    }

    // A frame before a bad header is still delivered. After the header the reader reports failure
    // and yields nothing more, not even the valid "after" frame behind it.
    FrameReader reader;
    QByteArray oversize("\x00\x10\x00\x01", 4); // 1 MiB + 1
    reader.append(frame("ok") + oversize + frame("after"));
    EXPECT_EQ(reader.next(), QByteArray("ok"));
    EXPECT_FALSE(reader.next());
    EXPECT_TRUE(reader.failed());
    EXPECT_FALSE(reader.next()) << "nothing is read past an oversize header";
}

TEST_F(WatchSessionTest, ActivationMakesFolderPrivateAndSocketOwnerOnly)
{
    ASSERT_TRUE(QDir().mkpath(runtime));
    // The folder is created 0755 first, so the test checks that activation tightens an existing
    // folder, not just that it creates a private one.
    ASSERT_EQ(::chmod(QFile::encodeName(runtime).constData(), 0755), 0);

    PhoneSideSession session(PhoneSideSession::Options{runtime});
    phone.session = &session;
    session.setDelegate(&phone);
    session.activate();
    EXPECT_TRUE(phone.activations.empty()) << "completion comes from the event loop, not from inside activate()";
    ASSERT_TRUE(runUntil([&] { return !phone.activations.empty(); }));
    EXPECT_EQ(phone.activations[0].first, ActivationState::Activated);
    EXPECT_FALSE(phone.activations[0].second);
    EXPECT_EQ(session.activationState(), ActivationState::Activated);

    // The mask keeps the setuid, setgid and sticky bits, so those must be clear as well.
    EXPECT_EQ(modeOf(runtime) & 07777, 0700u);
    const mode_t socketMode = modeOf(session.socketPath());
    EXPECT_TRUE(S_ISSOCK(socketMode));
    EXPECT_EQ(socketMode & 07777, 0600u);

    // With no watch connected yet, none of the three flags is set.
    EXPECT_FALSE(session.isPaired());
    EXPECT_FALSE(session.isWatchAppInstalled());
    EXPECT_FALSE(session.isReachable());
}

TEST_F(WatchSessionTest, UnsafeOrTakenFolderIsRefused)
{
    // A symbolic link in place of the folder.
    const QString elsewhere = _temporary.path() + QStringLiteral("/elsewhere");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_TRUE(QFile::link(elsewhere, runtime));
    {
        PhoneSideSession session(PhoneSideSession::Options{runtime});
        session.setDelegate(&phone);
        session.activate();
        // Activation through the link fails with SetupFailed, and no socket appears in the folder
        // the link points to.
        ASSERT_TRUE(runUntil([&] { return phone.activations.size() == 1; }));
        EXPECT_EQ(phone.activations[0].first, ActivationState::NotActivated);
        ASSERT_TRUE(phone.activations[0].second);
        EXPECT_EQ(phone.activations[0].second->code, SessionErrorCode::SetupFailed);
        EXPECT_FALSE(QFile::exists(elsewhere + QStringLiteral("/watch-session.sock")));
    }
    // The link is removed so startPhone can create a real folder at the same path.
    ASSERT_TRUE(QFile::remove(runtime));

    // A second phone end on a folder that one already serves; the first keeps its socket.
    auto first = startPhone();
    ASSERT_EQ(first->activationState(), ActivationState::Activated);
    PhoneRecorder secondRecorder;
    {
        PhoneSideSession second(PhoneSideSession::Options{runtime});
        second.setDelegate(&secondRecorder);
        second.activate();
        ASSERT_TRUE(runUntil([&] { return !secondRecorder.activations.empty(); }));
        EXPECT_EQ(secondRecorder.activations[0].first, ActivationState::NotActivated);
    }
    EXPECT_TRUE(S_ISSOCK(modeOf(first->socketPath())));
    const QString socket = first->socketPath();
    first.reset();
    EXPECT_FALSE(QFile::exists(socket)) << "the phone end removes its socket when it goes";
}

TEST_F(WatchSessionTest, FolderOfAnotherUserIsRefused)
{
    // Skips unless the test runs as root, since only root can hand a folder to another user.
    PELZU_REQUIRE_OR_SKIP(testsupport::isRoot(), "needs root to give a folder to another user");
    ASSERT_TRUE(QDir().mkpath(runtime));
    ASSERT_EQ(::chown(QFile::encodeName(runtime).constData(), 65534, 65534), 0);

    PhoneSideSession session(PhoneSideSession::Options{runtime});
    session.setDelegate(&phone);
    session.activate();
    ASSERT_TRUE(runUntil([&] { return !phone.activations.empty(); }));
    EXPECT_EQ(phone.activations[0].first, ActivationState::NotActivated);
    ASSERT_TRUE(phone.activations[0].second);
    EXPECT_EQ(phone.activations[0].second->code, SessionErrorCode::SetupFailed);

    // The watch end refuses it as well, and writes no pairing record there.
    Peer watch;
    watch.startSession(runtime);
    // startsWith, because the line may carry more after the error name.
    EXPECT_TRUE(watch.waitFor(QStringLiteral("activated")).startsWith(QStringLiteral("activated 0 SetupFailed")));
    // The watch must not create its pairing record in the refused folder.
    EXPECT_FALSE(QFile::exists(PairingRecord::path(runtime)));
}

TEST_F(WatchSessionTest, WatchPairsConnectsAndGetsTheLatestContext)
{
    auto session = startPhone();
    // An error is returned and the context is not stored when no watch has ever paired.
    const std::optional<SessionError> unpaired = session->updateApplicationContext(devicesContext("Early"));
    ASSERT_TRUE(unpaired) << "no watch has started yet";
    EXPECT_EQ(unpaired->code, SessionErrorCode::DeviceNotPaired);
    EXPECT_TRUE(session->applicationContext().isEmpty());

    {
        Peer watch;
        watch.startSession(runtime);
        // The activated line ends with the watch's current context, here the empty map.
        EXPECT_EQ(watch.waitFor(QStringLiteral("activated")), QStringLiteral("activated 2 - {}"));
        EXPECT_EQ(watch.waitFor(QStringLiteral("reachable")), QStringLiteral("reachable 1"));
        EXPECT_TRUE(session->isPaired());
        EXPECT_TRUE(session->isWatchAppInstalled());
        // Exactly one reachability change so far: this watch's arrival.
        ASSERT_TRUE(runUntil([&] { return phone.reachability == std::vector<bool>{true}; }));

        // An empty optional means the update was accepted. Each accepted update reaches the
        // connected watch as one context line.
        EXPECT_FALSE(session->updateApplicationContext(devicesContext("Office PC")));
        EXPECT_EQ(watch.waitFor(QStringLiteral("context")), QStringLiteral("context ") + contextJson("Office PC"));
        EXPECT_FALSE(session->updateApplicationContext(devicesContext("Lab")));
        EXPECT_EQ(watch.waitFor(QStringLiteral("context")), QStringLiteral("context ") + contextJson("Lab"));
    }
    // Leaving the scope stops the peer, and the phone records exactly one change back to
    // unreachable.
    ASSERT_TRUE(runUntil([&] { return phone.reachability == std::vector<bool>{true, false}; }));
    EXPECT_FALSE(session->isReachable());

    // Kept while the watch is away, delivered whole on its next connect.
    EXPECT_FALSE(session->updateApplicationContext(devicesContext("Kitchen")));
    EXPECT_EQ(session->applicationContext(), devicesContext("Kitchen"));
    Peer watch;
    watch.startSession(runtime);
    EXPECT_EQ(watch.waitFor(QStringLiteral("activated")), QStringLiteral("activated 2 - ") + contextJson("Kitchen"));
    EXPECT_EQ(watch.waitFor(QStringLiteral("context")), QStringLiteral("context ") + contextJson("Kitchen"));
    EXPECT_EQ(watch.waitFor(QStringLiteral("reachable")), QStringLiteral("reachable 1"));
    // Exactly one context line: the stored context reaches the returning watch only once.
    EXPECT_EQ(watch.count(QStringLiteral("context")), 1);
}

TEST_F(WatchSessionTest, WatchReachesAPhoneThatStartsLaterAndNoticesItLeave)
{
    Peer watch;
    watch.startSession(runtime);
    // The watch activates without any phone. A send before a phone exists fails at once with
    // NotReachable.
    EXPECT_EQ(watch.waitFor(QStringLiteral("activated")), QStringLiteral("activated 2 - {}"))
        << "activation does not wait for the phone";
    watch.command(QStringLiteral(R"(send early {"action":"devices"})"));
    EXPECT_EQ(watch.waitFor(QStringLiteral("error early")), QStringLiteral("error early NotReachable"));

    // The watch retries every reconnect interval, so it finds a phone started later on the same
    // folder.
    auto session = startPhone();
    EXPECT_EQ(watch.waitFor(QStringLiteral("reachable")), QStringLiteral("reachable 1"));
    ASSERT_TRUE(runUntil([&] { return session->isReachable(); }));

    // Destroying the phone end is seen by the watch as unreachable. A new phone end on the same
    // folder is found again.
    session.reset();
    EXPECT_EQ(watch.waitFor(QStringLiteral("reachable")), QStringLiteral("reachable 0"));
    session = startPhone();
    EXPECT_EQ(watch.waitFor(QStringLiteral("reachable")), QStringLiteral("reachable 1"));
}

TEST_F(WatchSessionTest, EachMessageIsAnsweredExactlyOnce)
{
    auto session = startPhone();
    std::vector<bool> replyResults;
    phone.onMessage = [&](const EncodableMap &message, const ReplyHandler &reply) {
        // All copies share one answered state. The first call succeeds and the copy's call then
        // fails, so two messages give true, false, true, false.
        const ReplyHandler copy = reply;
        EncodableMap answer{{EncodableValue("success"), EncodableValue(true)},
                            {EncodableValue("echo"), message.value(u"deviceId")}};
        replyResults.push_back(reply(answer));
        replyResults.push_back(copy(EncodableMap{{EncodableValue("success"), EncodableValue(false)}}));
        EXPECT_TRUE(copy.hasReplied());
    };

    Peer watch;
    watch.startSession(runtime);
    ASSERT_EQ(watch.waitFor(QStringLiteral("reachable")), QStringLiteral("reachable 1"));
    watch.command(QStringLiteral(R"(send a {"action":"wake","deviceId":3})"));
    EXPECT_EQ(watch.waitFor(QStringLiteral("reply a")), QStringLiteral(R"(reply a {"echo":3,"success":true})"));
    watch.command(QStringLiteral(R"(send b {"action":"lock","deviceId":7})"));
    EXPECT_EQ(watch.waitFor(QStringLiteral("reply b")), QStringLiteral(R"(reply b {"echo":7,"success":true})"));

    EXPECT_EQ(replyResults, (std::vector<bool>{true, false, true, false}));
    // The watch sees one outcome for "a", a reply or an error, never both.
    EXPECT_EQ(watch.count(QStringLiteral("reply a")) + watch.count(QStringLiteral("error a")), 1);
    ASSERT_EQ(phone.messages.size(), 2u);
    // 3 arrives as an integer, not a floating-point number.
    EXPECT_TRUE(phone.messages[0].value(u"deviceId").isInt()) << "numbers stay integers";
    EXPECT_EQ(phone.messages[0].value(u"action"), EncodableValue("wake"));
}

TEST_F(WatchSessionTest, MessageWithoutAnAnswerFails)
{
    auto session = startPhone();
    std::vector<ReplyHandler> kept;
    phone.onMessage = [&](const EncodableMap &message, const ReplyHandler &reply) {
        if (message.value(u"action") == EncodableValue("keep"))
            kept.push_back(reply); // answered late, or never
        // anything else: the handler is dropped unanswered
    };

    Peer watch;
    // Same argument layout as startSession, but with a 1000 ms reply timeout, so the "keep" case
    // times out quickly.
    watch.start({QStringLiteral("session"), runtime, QStringLiteral("1000"), QString::fromLatin1(reconnect)});
    ASSERT_EQ(watch.waitFor(QStringLiteral("reachable")), QStringLiteral("reachable 1"));

    // Dropped without a reply: the watch hears it at once, not by its time-out.
    watch.command(QStringLiteral(R"(send dropped {"action":"drop"})"));
    EXPECT_EQ(watch.waitFor(QStringLiteral("error dropped")), QStringLiteral("error dropped NoReply"));

    // Kept past the bound: the watch times out; the late reply reaches no one.
    watch.command(QStringLiteral(R"(send late {"action":"keep"})"));
    EXPECT_EQ(watch.waitFor(QStringLiteral("error late")), QStringLiteral("error late ReplyTimedOut"));
    ASSERT_EQ(kept.size(), 1u);
    // A reply after the watch timed out; its result is not checked. What matters is that no "reply
    // late" line ever appears, and that the next request is still answered.
    kept[0](EncodableMap{{EncodableValue("success"), EncodableValue(true)}});
    phone.onMessage = [](const EncodableMap &, const ReplyHandler &reply) { reply(EncodableMap{}); };
    watch.command(QStringLiteral(R"(send next {"action":"devices"})"));
    EXPECT_EQ(watch.waitFor(QStringLiteral("reply next")), QStringLiteral("reply next {}"));
    EXPECT_EQ(watch.count(QStringLiteral("reply late")), 0);
}

TEST_F(WatchSessionTest, DisconnectFailsWhatIsWaiting)
{
    auto session = startPhone();
    std::vector<ReplyHandler> kept;
    // Every handler is kept and none answered, so each message stays pending until its session
    // goes.
    phone.onMessage = [&](const EncodableMap &, const ReplyHandler &reply) { kept.push_back(reply); };

    // The phone goes while the watch waits.
    {
        Peer watch;
        watch.startSession(runtime);
        ASSERT_EQ(watch.waitFor(QStringLiteral("reachable")), QStringLiteral("reachable 1"));
        watch.command(QStringLiteral(R"(send a {"action":"statuses"})"));
        ASSERT_TRUE(runUntil([&] { return kept.size() == 1; }));
        // The phone end is destroyed while the watch waits. Because of waitFor's cursor, "error a
        // PeerDisconnected" must be printed before "reachable 0".
        session.reset();
        EXPECT_EQ(watch.waitFor(QStringLiteral("error a")), QStringLiteral("error a PeerDisconnected"));
        EXPECT_EQ(watch.waitFor(QStringLiteral("reachable")), QStringLiteral("reachable 0"));
        EXPECT_FALSE(kept[0](EncodableMap{})) << "the session that took the message is gone";
    }

    // The watch goes while the phone holds its message.
    phone.reachability.clear();
    session = startPhone();
    {
        Peer watch;
        watch.startSession(runtime);
        ASSERT_EQ(watch.waitFor(QStringLiteral("reachable")), QStringLiteral("reachable 1"));
        watch.command(QStringLiteral(R"(send b {"action":"statuses"})"));
        ASSERT_TRUE(runUntil([&] { return kept.size() == 2; }));
    }
    ASSERT_TRUE(runUntil([&] { return phone.reachability == std::vector<bool>{true, false}; }));
    // After the watch has left, a reply through the handler kept from it reports failure.
    EXPECT_FALSE(kept[1](EncodableMap{}));
}

TEST_F(WatchSessionTest, RefusesWhatIsNotAMapWithTextKeys)
{
    auto session = startPhone();
    Peer raw;
    // Raw mode sends hand-built frames named by its commands and prints each frame received as a
    // "frame …" line, and "closed" when the phone closes.
    raw.start({QStringLiteral("raw"), runtime});
    ASSERT_EQ(raw.waitFor(QStringLiteral("frame")), QStringLiteral("frame welcome"));

    raw.command(QStringLiteral("message-list 1"));
    // A message whose body is a list, or a map with integer keys, gets a failure for its id. It
    // never reaches the delegate, and the connection stays.
    EXPECT_EQ(raw.waitFor(QStringLiteral("frame")), QStringLiteral("frame failure 1 MessageRefused"));
    raw.command(QStringLiteral("message-intkeys 2"));
    EXPECT_EQ(raw.waitFor(QStringLiteral("frame")), QStringLiteral("frame failure 2 MessageRefused"));
    EXPECT_TRUE(phone.messages.empty());
    EXPECT_TRUE(session->isReachable()) << "a refused message does not cost the connection";

    // A frame that is not a session envelope at all ends the connection.
    raw.command(QStringLiteral("garbage"));
    EXPECT_EQ(raw.waitFor(QStringLiteral("closed")), QStringLiteral("closed"));
    ASSERT_TRUE(runUntil([&] { return !session->isReachable(); }));
    raw.stop();

    // The same rule on the session's own paths: watch sends, phone replies, phone pushes.
    EncodableMap intKeys{{EncodableValue(1), EncodableValue("x")}};
    phone.onMessage = [&](const EncodableMap &, const ReplyHandler &reply) { EXPECT_FALSE(reply(intKeys)); };
    Peer watch;
    watch.startSession(runtime);
    ASSERT_EQ(watch.waitFor(QStringLiteral("reachable")), QStringLiteral("reachable 1"));
    // sendbad is refused by the watch's own session before anything is sent.
    watch.command(QStringLiteral("sendbad a"));
    EXPECT_EQ(watch.waitFor(QStringLiteral("error a")), QStringLiteral("error a PayloadUnsupported"));
    watch.command(QStringLiteral(R"(send b {"action":"devices"})"));
    // The phone's reply with integer keys fails (checked in onMessage), and the watch then hears
    // PayloadUnsupported instead of a reply.
    EXPECT_EQ(watch.waitFor(QStringLiteral("error b")), QStringLiteral("error b PayloadUnsupported"));
    const std::optional<SessionError> refused = session->updateApplicationContext(intKeys);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code, SessionErrorCode::PayloadUnsupported);
}

TEST_F(WatchSessionTest, FramesOverTheCapAreRefused)
{
    auto session = startPhone();
    Peer raw;
    raw.start({QStringLiteral("raw"), runtime});
    ASSERT_EQ(raw.waitFor(QStringLiteral("frame")), QStringLiteral("frame welcome"));
    raw.command(QStringLiteral("oversize"));
    // An oversize frame makes the phone close the connection without delivering anything.
    EXPECT_EQ(raw.waitFor(QStringLiteral("closed")), QStringLiteral("closed"));
    EXPECT_TRUE(phone.messages.empty());
    ASSERT_TRUE(runUntil([&] { return !session->isReachable(); }));
    raw.stop();

    // Nothing larger than a frame leaves either: not a context, not a reply.
    const EncodableMap huge{{EncodableValue("blob"), EncodableValue(QByteArray(maxFramePayload, 'x'))}};
    Peer watch;
    watch.startSession(runtime);
    ASSERT_EQ(watch.waitFor(QStringLiteral("reachable")), QStringLiteral("reachable 1"));
    const std::optional<SessionError> refused = session->updateApplicationContext(huge);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code, SessionErrorCode::PayloadTooLarge);
    // The context stays as it was, here still empty.
    EXPECT_TRUE(session->applicationContext().isEmpty()) << "a refused context is not kept";
    phone.onMessage = [&](const EncodableMap &, const ReplyHandler &reply) { EXPECT_FALSE(reply(huge)); };
    watch.command(QStringLiteral(R"(send a {"action":"devices"})"));
    // An oversize reply fails at the phone. The watch gets PayloadTooLarge, and the connection
    // stays.
    EXPECT_EQ(watch.waitFor(QStringLiteral("error a")), QStringLiteral("error a PayloadTooLarge"));
    EXPECT_TRUE(session->isReachable());
}

TEST_F(WatchSessionTest, OneWatchAtATime)
{
    auto session = startPhone();
    Peer first;
    first.startSession(runtime);
    ASSERT_EQ(first.waitFor(QStringLiteral("reachable")), QStringLiteral("reachable 1"));

    Peer second;
    second.start({QStringLiteral("raw"), runtime});
    // A second connection while one watch is served gets a busy frame and is then closed.
    EXPECT_EQ(second.waitFor(QStringLiteral("frame")), QStringLiteral("frame busy"));
    EXPECT_EQ(second.waitFor(QStringLiteral("closed")), QStringLiteral("closed"));

    // The first watch keeps the session, undisturbed.
    phone.onMessage = [](const EncodableMap &, const ReplyHandler &reply) { reply(EncodableMap{}); };
    first.command(QStringLiteral(R"(send a {"action":"devices"})"));
    EXPECT_EQ(first.waitFor(QStringLiteral("reply a")), QStringLiteral("reply a {}"));
    // The busy connection caused no reachability change; only the first watch's arrival is
    // recorded.
    EXPECT_EQ(phone.reachability, std::vector<bool>{true});

    // A second session-end watch waits its turn and gets in once the first has gone.
    Peer third;
    third.startSession(runtime);
    EXPECT_EQ(third.waitFor(QStringLiteral("activated")), QStringLiteral("activated 2 - {}"));
    // A 200 ms window in which the third watch must not get in while the first holds the session.
    runFor(200ms);
    EXPECT_EQ(third.count(QStringLiteral("reachable")), 0);
    first.stop();
    EXPECT_EQ(third.waitFor(QStringLiteral("reachable")), QStringLiteral("reachable 1"));
}

TEST_F(WatchSessionTest, WatchThatReconnectsAtOnceAfterACleanCloseIsNeverBusy)
{
    auto session = startPhone();
    // Thirty rounds to catch a race. Each watch leaves and a new one connects before the phone
    // processes the close, and the new one must still be welcomed, not told busy.
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        RawWatch watch;
        ASSERT_TRUE(watch.connect(session->socketPath()));
        const auto welcome = watch.next();
        ASSERT_TRUE(welcome);
        ASSERT_EQ(welcome->kind, WireKind::Welcome);
        // Closed and connected again before the phone has run its event loop.
        watch.close();
        RawWatch again;
        ASSERT_TRUE(again.connect(session->socketPath()));
        const auto answer = again.next();
        ASSERT_TRUE(answer);
        ASSERT_EQ(answer->kind, WireKind::Welcome) << "told busy by the watch that had just left";
    }
}

TEST_F(WatchSessionTest, WatchThatStopsMidFrameIsDropped)
{
    platform::localsocket::LocalSocketLimits limits;
    // A partly received frame may wait at most 300 ms before the phone gives up on the watch.
    limits.frameTimeout = 300ms;
    auto session = startPhone(limits);
    RawWatch stalled;
    ASSERT_TRUE(stalled.connect(session->socketPath()));
    ASSERT_TRUE(stalled.next());
    ASSERT_TRUE(session->isReachable());
    // A whole message and then the first bytes of another, and nothing more.
    ASSERT_TRUE(stalled.send(messageFrame(1, EncodableMap{{EncodableValue("action"), EncodableValue("devices")}}) +
                             QByteArray("\x00\x00", 2)));
    // Two bytes begin a frame header and nothing follows. The phone must close within 3 s, after
    // delivering the one complete message before it.
    EXPECT_TRUE(stalled.closedByPhone(3s)) << "the half frame must not hold the watch's place";
    EXPECT_FALSE(session->isReachable());
    EXPECT_EQ(phone.messages.size(), 1u);

    Peer watch;
    watch.startSession(runtime);
    // The place is free again for a proper watch.
    EXPECT_EQ(watch.waitFor(QStringLiteral("reachable")), QStringLiteral("reachable 1"));
}

TEST_F(WatchSessionTest, WatchThatDoesNotReadItsRepliesIsDropped)
{
    platform::localsocket::LocalSocketLimits limits;
    // 256 KiB of unsent output per connection. Each reply carries a 64 KiB blob, so the 100
    // replies, about 6400 KiB in all, are far over the cap even after socket buffers take some.
    limits.maxQueuedOutput = 256 * 1024;
    auto session = startPhone(limits);
    const EncodableMap large{{EncodableValue("blob"), EncodableValue(QByteArray(64 * 1024, 'x'))}};
    phone.onMessage = [&](const EncodableMap &, const ReplyHandler &reply) { reply(large); };

    RawWatch greedy;
    ASSERT_TRUE(greedy.connect(session->socketPath()));
    ASSERT_TRUE(greedy.next()); // the welcome, the last thing it reads
    ASSERT_TRUE(session->isReachable());
    // Requests whose replies add up to megabytes, none of which is ever read.
    QByteArray requests;
    for (int id = 1; id <= 100; ++id)
        requests += messageFrame(id, EncodableMap{{EncodableValue("action"), EncodableValue("devices")}});
    ASSERT_TRUE(greedy.send(requests));
    // The phone must disconnect the watch that reads nothing instead of queueing without limit. It
    // stops before handling all 100 requests.
    EXPECT_TRUE(runUntil([&] { return !session->isReachable(); }, 10s)) << "unread replies must not pile up";
    EXPECT_LT(phone.messages.size(), 100u);
}

TEST_F(WatchSessionTest, AcceptingResumesWhenDescriptorsReturn)
{
    auto session = startPhone();
    RawWatch watch;
    // Connected before the descriptors run out; the phone can accept it only afterwards.
    ASSERT_TRUE(watch.connect(session->socketPath()));
    testsupport::DescriptorExhaustion exhaustion;
    ASSERT_GT(exhaustion.taken(), 0);
    runFor(300ms);
    // Captured while descriptors are still taken; only checked after release.
    const bool reachedWithoutDescriptors = session->isReachable();
    exhaustion.release();
    EXPECT_FALSE(reachedWithoutDescriptors);
    // The exhaustion helper collects messages printed meanwhile; the phone must have reported that
    // it cannot accept.
    EXPECT_TRUE(exhaustion.messages().join(u'\n').contains(QStringLiteral("cannot accept")))
        << exhaustion.messages().join(u'\n').toStdString();

    // Getting the welcome proves accepting resumed once descriptors were free again.
    const auto welcome = watch.next();
    ASSERT_TRUE(welcome) << "the phone must keep serving once descriptors return";
    EXPECT_EQ(welcome->kind, WireKind::Welcome);
    EXPECT_TRUE(session->isReachable());
}

TEST_F(WatchSessionTest, PeerOfAnotherUserIsRefused)
{
    PELZU_REQUIRE_OR_SKIP(testsupport::isRoot(), "needs root to run the peer as another user");
    auto session = startPhone();
    // Open the way on purpose, so only the credential check stands between nobody and the phone.
    ASSERT_EQ(::chmod(QFile::encodeName(_temporary.path()).constData(), 0711), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(runtime).constData(), 0711), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(session->socketPath()).constData(), 0666), 0);

    // The build tree may lie where nobody cannot go; a copy in the opened folder can be run.
    const QString peerCopy = _temporary.path() + QStringLiteral("/peer");
    ASSERT_TRUE(QFile::copy(QString::fromUtf8(peerProgram), peerCopy));
    ASSERT_EQ(::chmod(QFile::encodeName(peerCopy).constData(), 0755), 0);

    // setpriv runs the peer with uid and gid 65534 and no supplementary groups.
    const QStringList asNobody{QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"),
                               QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups")};
    Peer stranger;
    stranger.start({QStringLiteral("raw"), runtime}, asNobody, peerCopy);
    EXPECT_EQ(stranger.waitFor(QStringLiteral("connected")), QStringLiteral("connected"))
        << "the socket must be reachable, or this test proves nothing";
    // The stranger connects but is closed without any frame, neither welcome nor busy, and the
    // phone records no reachability change.
    EXPECT_EQ(stranger.waitFor(QStringLiteral("closed")), QStringLiteral("closed"));
    EXPECT_EQ(stranger.count(QStringLiteral("frame")), 0) << stranger.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(phone.reachability.empty());

    // The same way in, as this user, is served.
    Peer same;
    // The same raw path, run as the test's own user, is welcomed.
    same.start({QStringLiteral("raw"), runtime});
    EXPECT_EQ(same.waitFor(QStringLiteral("frame")), QStringLiteral("frame welcome"));
}
