/*
 * Tests the widget host's pieces one at a time: how TimelineController turns a provider's timeline
 * into the entry shown over time, the timeline helper functions, and PlacementStore's JSON file
 * with its setting aside of unreadable files. It also covers how WidgetHost restores placements,
 * how IntentRunner runs intents on other threads, and how WidgetHostServer and WidgetReloadClient
 * talk over the host's local socket. ScriptedProvider supplies a declaration whose timeline
 * coroutine builds NumberedEntry values from its offsets, so tests read the shown entry through
 * shownNumber and the number of provider runs through runs. The server tests share the HostServer
 * fixture's temporary runtime folder and options.
 */
#include "platform/widgetkit/Timeline.h"
#include "platform/widgetkit/WidgetReloadClient.h"
#include "platform/widgetkit/host/IntentRunner.h"
#include "platform/widgetkit/host/Placement.h"
#include "platform/widgetkit/host/TimelineController.h"
#include "platform/widgetkit/host/WidgetHost.h"
#include "platform/widgetkit/host/WidgetHostServer.h"

#include "support/EventLoop.h"

#include <QCoro/QCoroTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

using namespace platform::widgetkit;
using namespace std::chrono_literals;

namespace {

// Entry type boxed into EntryPointer; number 0 marks the placeholder, and the provider numbers
// real entries from 1.
struct NumberedEntry
{
    QDateTime date;
    int number = 0;
};

// Gives -1 when unboxEntry yields null, so a missing or foreign entry is never mistaken for the
// placeholder's 0.
int shownNumber(const EntryPointer &entry)
{
    const auto *typed = unboxEntry<NumberedEntry>(entry);
    return typed ? typed->number : -1;
}

// A provider whose timelines the test writes: entries `offsets` from now,
// numbered from 1, asking again `reloadAfter` later; each run takes `delay`.
struct ScriptedProvider
{
    // By default a single entry, dated at the moment the run builds its timeline.
    QList<std::chrono::milliseconds> offsets{0ms};
    // When empty, the timeline's policy is never(), so the controller reloads only when asked.
    std::optional<std::chrono::milliseconds> reloadAfter;
    std::chrono::milliseconds delay{0ms};
    int runs = 0;

    // The timeline lambda captures this, so the provider must outlive every declaration copy and
    // controller built from it.
    WidgetDeclaration declaration()
    {
        WidgetDeclaration declaration;
        declaration.kind = QStringLiteral("Scripted");
        declaration.supportedFamilies = {WidgetFamily::systemSmall};
        declaration.placeholder = [](const TimelineProviderContext &) { return boxEntry(NumberedEntry{{}, 0}); };
        declaration.timeline = [this](WidgetConfiguration, TimelineProviderContext) { return timeline(this); };
        return declaration;
    }

    // runs is counted before the delay, so a run that is still sleeping, or whose controller has
    // gone, already counts.
    static QCoro::Task<Timeline<EntryPointer>> timeline(ScriptedProvider *self)
    {
        ++self->runs;
        // Only the delay is copied before the suspension; offsets and reloadAfter are read after
        // it, so changing them while a run sleeps changes that run's timeline.
        const auto delay = self->delay;
        if (delay > 0ms)
            co_await QCoro::sleepFor(delay);
        // Dates are taken after the delay, e.g. offsets {0ms, 300ms} give entry 1 at now and entry
        // 2 at now plus 300ms.
        const QDateTime now = QDateTime::currentDateTime();
        Timeline<EntryPointer> timeline;
        int number = 0;
        for (const auto offset : self->offsets)
            timeline.entries.append(boxEntry(NumberedEntry{now.addMSecs(offset.count()), ++number}));
        // after() asks for a new timeline at now plus reloadAfter; never() leaves reloading to
        // explicit calls.
        timeline.policy = self->reloadAfter ? TimelineReloadPolicy::after(now.addMSecs(self->reloadAfter->count()))
                                            : TimelineReloadPolicy::never();
        co_return timeline;
    }
};

// One placement shared by the tests; its kind is the same "Scripted" text the provider's
// declaration uses.
const Placement placed{
    QUuid::createUuid(), Placement::Type::widget, QStringLiteral("Scripted"), WidgetFamily::systemSmall, {}};

// The first run shows entry 1 at once and entry 2 at 300ms, then a second run at 700ms starts
// again with entry 1, so entryChanged fires at least three times.
TEST(TimelineController, PlaceholderFirstThenEachEntryAtItsDateThenANewTimelineAfterThePolicyDate)
{
    ScriptedProvider provider;
    provider.offsets = {0ms, 300ms};
    provider.reloadAfter = 700ms;
    const WidgetDeclaration declaration = provider.declaration();
    TimelineController controller(declaration, placed);
    // Before any reload the controller shows the declaration's placeholder, numbered 0.
    EXPECT_EQ(shownNumber(controller.currentEntry()), 0);
    QSignalSpy shown(&controller, &TimelineController::entryChanged);

    controller.reload();
    ASSERT_TRUE(testsupport::runUntil([&] { return shownNumber(controller.currentEntry()) == 1; }, 2s));
    ASSERT_TRUE(testsupport::runUntil([&] { return shownNumber(controller.currentEntry()) == 2; }, 2s));
    EXPECT_EQ(provider.runs, 1);
    // At the policy's date the host asks again by itself.
    ASSERT_TRUE(testsupport::runUntil([&] { return provider.runs == 2; }, 2s));
    // The second run's entry 1 is dated at that run's own now, so it replaces entry 2 straight
    // away.
    EXPECT_TRUE(testsupport::runUntil([&] { return shownNumber(controller.currentEntry()) == 1; }, 2s));
    EXPECT_GE(shown.size(), 3);
}

// The only entry is 400ms ahead, so the finished reload finds nothing current and the placeholder
// stays until that date.
TEST(TimelineController, EntriesStillAheadLeaveWhatIsShown)
{
    ScriptedProvider provider;
    provider.offsets = {400ms};
    const WidgetDeclaration declaration = provider.declaration();
    TimelineController controller(declaration, placed);
    controller.reload();
    ASSERT_TRUE(testsupport::runUntil([&] { return controller.completedReloads() == 1; }, 2s));
    EXPECT_EQ(shownNumber(controller.currentEntry()), 0);
    EXPECT_FALSE(controller.nextReloadDate().isValid()) << "never: only when asked";
    EXPECT_TRUE(testsupport::runUntil([&] { return shownNumber(controller.currentEntry()) == 1; }, 2s));
}

// Six reload calls while the first 200ms run is pending give exactly one follow-up run: two runs
// and two completed reloads, not six.
TEST(TimelineController, ReloadsAskedForWhileOneRunsMakeOneMore)
{
    ScriptedProvider provider;
    provider.delay = 200ms;
    const WidgetDeclaration declaration = provider.declaration();
    TimelineController controller(declaration, placed);
    controller.reload();
    for (int i = 0; i < 5; ++i)
        controller.reload();
    EXPECT_TRUE(controller.isReloading());
    ASSERT_TRUE(
        testsupport::runUntil([&] { return controller.completedReloads() == 2 && !controller.isReloading(); }, 3s));
    // Waits longer than another full delay to show that no third run starts later.
    testsupport::runFor(300ms);
    EXPECT_EQ(provider.runs, 2);
}

// The provider's coroutine outlives the controller; the run still counts as one, and its result
// must not reach the freed controller.
TEST(TimelineController, DestroyedWhileItsTimelineRunsTakesNothingLater)
{
    ScriptedProvider provider;
    provider.delay = 150ms;
    const WidgetDeclaration declaration = provider.declaration();
    auto controller = std::make_unique<TimelineController>(declaration, placed);
    controller->reload();
    controller.reset();
    testsupport::runFor(300ms); // the run ends and finds its controller gone
    EXPECT_EQ(provider.runs, 1);
}

// Entries at -10s, -5s and +5s: index 1 is the latest one not after now, none has begun 20s
// earlier, and the next date is +5s; atEnd() reloads at the last entry's date, after() at its own
// date, and never() at no date.
TEST(TimelineHelpers, LatestEntryNotInTheFutureAndTheReloadDate)
{
    const QDateTime now = QDateTime::currentDateTime();
    const QList<NumberedEntry> entries{{now.addSecs(-10), 1}, {now.addSecs(-5), 2}, {now.addSecs(5), 3}};
    EXPECT_EQ(currentEntryIndex(entries, now), std::optional<qsizetype>(1));
    EXPECT_EQ(currentEntryIndex(entries, now.addSecs(-20)), std::nullopt);
    EXPECT_EQ(nextEntryDate(entries, now), std::optional<QDateTime>(now.addSecs(5)));
    EXPECT_EQ(reloadDate(Timeline<NumberedEntry>{entries, TimelineReloadPolicy::atEnd()}),
              std::optional<QDateTime>(now.addSecs(5)));
    EXPECT_EQ(reloadDate(Timeline<NumberedEntry>{entries, TimelineReloadPolicy::after(now.addSecs(120))}),
              std::optional<QDateTime>(now.addSecs(120)));
    EXPECT_EQ(reloadDate(Timeline<NumberedEntry>{entries, TimelineReloadPolicy::never()}), std::nullopt);
}

// A missing file loads as empty; save must succeed even though the host/ subfolder does not exist
// yet, and a round trip returns both placements, including the configuration value.
TEST(PlacementStore, KeepsPlacementsAcrossInstancesAndSetsAnUnreadableFileAside)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("host/placements.json"));
    WidgetConfiguration configuration;
    configuration.setValue(QStringLiteral("device"), EntityReference{QStringLiteral("3"), QStringLiteral("Desk")});
    const QList<Placement> placements{
        {QUuid::createUuid(), Placement::Type::widget, QStringLiteral("PelzuWidget"), WidgetFamily::systemMedium,
         configuration},
        {QUuid::createUuid(),
         Placement::Type::control,
         QStringLiteral("com.pelzu.control.lock"),
         WidgetFamily::systemSmall,
         {}},
    };
    EXPECT_TRUE(PlacementStore(path).load().isEmpty());
    ASSERT_TRUE(PlacementStore(path).save(placements));
    EXPECT_EQ(PlacementStore(path).load(), placements);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // On this truncated JSON, load returns nothing with an error and renames the file with a
    // .unreadable suffix, so the broken content is kept and the original path is free.
    file.write("{\"placements\": [tru");
    file.close();
    QString error;
    EXPECT_TRUE(PlacementStore(path).load(&error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(path + QStringLiteral(".unreadable")));
    EXPECT_FALSE(QFileInfo::exists(path));
}

// Each case changes one field of a valid object: a family the store rejects, an unknown type, a
// malformed id and an empty kind; fromJson must yield nothing for each.
TEST(PlacementStore, DropsEntriesItCannotRead)
{
    const QJsonObject good = PlacementStore::toJson(
        {QUuid::createUuid(), Placement::Type::widget, QStringLiteral("PelzuWidget"), WidgetFamily::systemSmall, {}});
    EXPECT_TRUE(PlacementStore::fromJson(good));
    for (const auto &[key, value] : {std::pair{"family", QJsonValue("systemLarge")}, std::pair{"type", QJsonValue("x")},
                                     std::pair{"id", QJsonValue("not a uuid")}, std::pair{"kind", QJsonValue("")}}) {
        QJsonObject bad = good;
        bad.insert(QString::fromLatin1(key), value);
        EXPECT_FALSE(PlacementStore::fromJson(bad)) << key;
    }
}

// Whatever stands at the path, if it is not a regular file within maxFileSize, load must not read
// it, must name the .unreadable path in its error, and must move the entry aside, whether it is a
// link or a folder.
TEST(PlacementStore, OnlyASmallRegularFileIsReadAnythingElseIsSetAside)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("placements.json"));
    const QByteArray native = QFile::encodeName(path);
    const auto writeFile = [&](const QByteArray &bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    const QByteArray empty = QJsonDocument(QJsonObject{{"placements", QJsonArray()}}).toJson();
    // The oversize case pads a valid empty document with spaces to one byte over maxFileSize, so
    // only its size makes it unreadable.
    const struct
    {
        const char *name;
        std::function<bool()> make;
    } cases[] = {
        // A FIFO held the host's start for as long as nobody wrote to it.
        {"fifo", [&] { return ::mkfifo(native.constData(), 0600) == 0; }},
        // A link to an endless device grew without bound.
        {"endless device", [&] { return QFile::link(QStringLiteral("/dev/zero"), path); }},
        {"folder", [&] { return QDir().mkdir(path); }},
        {"larger than the limit",
         [&] { return writeFile(empty + QByteArray(PlacementStore::maxFileSize - empty.size() + 1, ' ')); }},
    };
    for (const auto &[name, make] : cases) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(make());
        QString error;
        EXPECT_TRUE(PlacementStore(path).load(&error).isEmpty());
        EXPECT_TRUE(error.contains(QStringLiteral(".unreadable"))) << error.toStdString();
        EXPECT_FALSE(QFileInfo::exists(path)) << "moved aside, so the next save writes a new file";
        const QString aside = path + QStringLiteral(".unreadable");
        // A moved link passes on its own account, whatever it points to.
        ASSERT_TRUE(QFileInfo(aside).isSymLink() || QFileInfo::exists(aside));
        // Clearing the set-aside entry frees the .unreadable name for the next case's rename.
        QFileInfo(aside).isDir() ? QDir(aside).removeRecursively() : QFile::remove(aside);
    }
    // At the limit a file is still read.
    ASSERT_TRUE(writeFile(empty + QByteArray(PlacementStore::maxFileSize - empty.size(), ' ')));
    QString error;
    // Exactly maxFileSize bytes, valid JSON followed by whitespace, parse with no error, and the
    // file stays in place.
    EXPECT_TRUE(PlacementStore(path).load(&error).isEmpty());
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_TRUE(QFileInfo::exists(path));
}

// The file holds placed three times and other once; restore keeps the first of each id in file
// order, which gives two placements, two placementAdded signals and two timeline runs.
TEST(WidgetHost, RestoresEachPlacementIdOnce)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("placements.json"));
    const Placement other{
        QUuid::createUuid(), Placement::Type::widget, QStringLiteral("Scripted"), WidgetFamily::systemSmall, {}};
    ASSERT_TRUE(PlacementStore(path).save({placed, placed, other, placed}));
    ScriptedProvider provider;
    WidgetHost host(WidgetBundle{{provider.declaration()}, {}}, PlacementStore(path), {});
    QSignalSpy added(&host, &WidgetHost::placementAdded);
    // An empty result from restore counts as success here.
    EXPECT_FALSE(host.restore());
    ASSERT_EQ(host.placements().size(), 2);
    EXPECT_EQ(host.placements()[0].id, placed.id);
    EXPECT_EQ(host.placements()[1].id, other.id);
    EXPECT_EQ(added.size(), 2);
    // One timeline each, and the duplicates are gone from the file at the next change.
    ASSERT_TRUE(testsupport::runUntil([&] { return provider.runs >= 2; }, 2s));
    testsupport::runFor(100ms);
    EXPECT_EQ(provider.runs, 2);
    // Removing other rewrites the file from the host's own list, which no longer has the
    // duplicates.
    ASSERT_TRUE(host.remove(other.id));
    EXPECT_EQ(PlacementStore(path).load(), QList<Placement>{placed});
}

// An intent that takes its time, as a name lookup may.
struct SlowIntent final : AppIntent
{
    QString title() const override { return QStringLiteral("Slow"); }
    // Blocks its thread for 300ms and then records which thread ran it.
    IntentResult perform() const override
    {
        QThread::msleep(300);
        ranOn = QThread::currentThread();
        return IntentResult::result();
    }
    // Atomic because a worker thread writes it while the test thread reads it.
    mutable std::atomic<QThread *> ranOn{nullptr};
};

// run() must return within 100ms, and both 300ms intents must finish within 550ms, less than the
// 600ms they would take one after the other; the 50ms timer proves the test thread kept handling
// events.
TEST(IntentRunner, RunsIntentsOffTheUiThreadEachOnItsOwn)
{
    IntentRunner runner;
    QSignalSpy finished(&runner, &IntentRunner::finished);
    auto first = std::make_shared<SlowIntent>();
    auto second = std::make_shared<SlowIntent>();
    QElapsedTimer clock;
    clock.start();
    runner.run(first);
    runner.run(second);
    EXPECT_LT(clock.elapsed(), 100) << "run() returns at once";
    bool ticked = false;
    QTimer::singleShot(50, &runner, [&ticked] { ticked = true; });
    ASSERT_TRUE(testsupport::runUntil([&] { return finished.size() == 2; }, 5s));
    EXPECT_TRUE(ticked) << "the event loop went on meanwhile";
    EXPECT_LT(clock.elapsed(), 550) << "the two ran side by side";
    EXPECT_NE(first->ranOn.load(), QThread::currentThread());
    // finished carries the intent's title as its first argument.
    EXPECT_EQ(finished[0][0].toString(), "Slow");
}

// Each test gets its own runtime folder; the server's folder beneath it is not created beforehand,
// and the 500ms read timeout drops unfinished peers quickly.
class HostServer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        options.folder = runtime.filePath(QStringLiteral("pelzu"));
        options.readTimeout = 500ms;
    }

    QTemporaryDir runtime;
    WidgetHostServer::Options options;
};

TEST_F(HostServer, TakesFramedRequestsOnAPrivateSocket)
{
    WidgetHostServer server(options);
    // listen yields an error text when it fails, so an empty result means the server is listening.
    ASSERT_FALSE(server.listen());
    struct stat st
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(server.socketPath()).constData(), &st), 0);
    // Only the owner may read and write the socket file.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(QFileInfo(server.socketPath()).fileName(), "widget-host.sock");

    QSignalSpy requests(&server, &WidgetHostServer::requestReceived);
    const WidgetReloadClient client(options.folder);
    // Each client call returns no error once its frame is handed over; the server signals the
    // requests later, in the order they were sent.
    ASSERT_FALSE(client.reloadAllControls());
    ASSERT_FALSE(client.reloadAllTimelines());
    ASSERT_TRUE(testsupport::runUntil([&] { return requests.size() == 2; }, 3s));
    EXPECT_EQ(requests[0][0].value<WidgetHostMessage>(), WidgetHostMessage::reloadAllControls);
    EXPECT_EQ(requests[1][0].value<WidgetHostMessage>(), WidgetHostMessage::reloadAllTimelines);

    // A second server on the same folder must refuse, rather than take over the live socket.
    WidgetHostServer second(options);
    const auto refused = second.listen();
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->contains(QStringLiteral("another widget host"))) << refused->toStdString();
}

TEST_F(HostServer, UnknownOversizeOrUnfinishedRequestsAreNotTaken)
{
    WidgetHostServer server(options);
    ASSERT_FALSE(server.listen());
    QSignalSpy requests(&server, &WidgetHostServer::requestReceived);

    // Same framing as the client: a 4-byte big-endian length, then the payload.
    const auto frame = [](const QByteArray &payload) {
        const quint32 size = quint32(payload.size());
        const char header[4] = {char(size >> 24), char(size >> 16), char(size >> 8), char(size)};
        return QByteArray(header, 4) + payload;
    };
    QLocalSocket unknown, oversize, unfinished;
    for (QLocalSocket *socket : {&unknown, &oversize, &unfinished}) {
        socket->connectToServer(server.socketPath());
        ASSERT_TRUE(socket->waitForConnected(3000));
    }
    // Three cases: a well-framed but unknown text, a payload one byte above maxPayload, and a
    // frame missing its last 3 bytes, which stays incomplete until the read timeout.
    unknown.write(frame("reload everything"));
    oversize.write(frame(QByteArray(WidgetHostSocket::maxPayload + 1, 'x')));
    unfinished.write(frame("reload all timelines").chopped(3));
    for (QLocalSocket *socket : {&unknown, &oversize, &unfinished})
        socket->flush();
    // The oversize and unfinished peers are dropped; nothing counts as a request.
    EXPECT_TRUE(testsupport::runUntil(
        [&] {
            // The unknown peer's connection state is not checked, only that its text was never
            // signalled as a request.
            return oversize.state() == QLocalSocket::UnconnectedState &&
                   unfinished.state() == QLocalSocket::UnconnectedState;
        },
        3s));
    EXPECT_TRUE(requests.isEmpty());
}

} // namespace

namespace {

// The default read timeout keeps the idle peers in their slots for the whole refusal check.
TEST_F(HostServer, APeerTurnedAwayIsToldAndTheReloadIsSentOnceMore)
{
    options.readTimeout = WidgetHostServer::Options().readTimeout;
    WidgetHostServer server(options);
    ASSERT_FALSE(server.listen());
    QSignalSpy requests(&server, &WidgetHostServer::requestReceived);

    // Every slot held by a peer that sends nothing.
    std::vector<std::unique_ptr<QLocalSocket>> idle;
    // Eight idle peers fill every slot, so the ninth connection is answered with encodeRefusal()
    // and closed.
    for (int i = 0; i < 8; ++i) {
        idle.push_back(std::make_unique<QLocalSocket>());
        idle.back()->connectToServer(server.socketPath());
        ASSERT_TRUE(idle.back()->waitForConnected(3000));
    }
    testsupport::runFor(50ms); // the host accepts them
    QLocalSocket turnedAway;
    turnedAway.connectToServer(server.socketPath());
    ASSERT_TRUE(turnedAway.waitForConnected(3000));
    ASSERT_TRUE(testsupport::runUntil([&] { return turnedAway.state() == QLocalSocket::UnconnectedState; }, 3s));
    EXPECT_EQ(turnedAway.readAll(), encodeRefusal());

    // The reload is turned away too, then taken once the idle peers have been dropped.
    std::vector<std::optional<WidgetReloadError>> outcomes;
    // The callback gets nullopt when the host takes the request; the final 100ms wait checks that
    // it is called only once.
    WidgetReloadClient(options.folder)
        .post(WidgetHostMessage::reloadAllTimelines,
              [&](std::optional<WidgetReloadError> error) { outcomes.push_back(error); });
    ASSERT_TRUE(testsupport::runUntil([&] { return !outcomes.empty(); }, 5s));
    EXPECT_EQ(outcomes[0], std::nullopt);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0][0].value<WidgetHostMessage>(), WidgetHostMessage::reloadAllTimelines);
    for (const auto &peer : idle)
        EXPECT_EQ(peer->state(), QLocalSocket::UnconnectedState) << "idle peers are dropped";
    testsupport::runFor(100ms);
    EXPECT_EQ(outcomes.size(), 1u);
}

// A plain QLocalServer answers every connection with encodeRefusal(); the client tries twice,
// WidgetHostSocket::retryDelay apart, and then reports Kind::refused.
TEST_F(HostServer, AReloadTurnedAwayTwiceIsReportedAndOneTakenIsNot)
{
    // A host that turns every peer away, counting them.
    ASSERT_TRUE(QDir().mkpath(options.folder));
    QLocalServer refusing;
    // QLocalServer::listen cannot bind inside a folder that does not exist, hence the mkpath
    // above.
    ASSERT_TRUE(refusing.listen(WidgetHostSocket::path(options.folder)));
    int connections = 0;
    QObject::connect(&refusing, &QLocalServer::newConnection, &refusing, [&] {
        while (QLocalSocket *peer = refusing.nextPendingConnection()) {
            ++connections;
            peer->write(encodeRefusal());
            peer->disconnectFromServer();
        }
    });
    std::vector<std::optional<WidgetReloadError>> outcomes;
    QElapsedTimer clock;
    clock.start();
    WidgetReloadClient(options.folder)
        .post(WidgetHostMessage::reloadAllControls,
              [&](std::optional<WidgetReloadError> error) { outcomes.push_back(error); });
    ASSERT_TRUE(testsupport::runUntil([&] { return !outcomes.empty(); }, 5s));
    ASSERT_TRUE(outcomes[0]);
    EXPECT_EQ(outcomes[0]->kind, WidgetReloadError::Kind::refused) << outcomes[0]->reason.toStdString();
    EXPECT_EQ(connections, 2);
    EXPECT_GE(clock.elapsed(), WidgetHostSocket::retryDelay.count()) << "tried again only after the delay";
    // Closing frees the socket path for the WidgetHostServer that follows.
    refusing.close();

    // A host that takes the request: one connection, reported as taken.
    auto server = std::make_unique<WidgetHostServer>(options);
    ASSERT_FALSE(server->listen());
    QSignalSpy requests(server.get(), &WidgetHostServer::requestReceived);
    outcomes.clear();
    WidgetReloadClient(options.folder)
        .post(WidgetHostMessage::reloadAllControls,
              [&](std::optional<WidgetReloadError> error) { outcomes.push_back(error); });
    ASSERT_TRUE(testsupport::runUntil([&] { return !outcomes.empty(); }, 5s));
    EXPECT_EQ(outcomes[0], std::nullopt);
    EXPECT_EQ(requests.size(), 1);
    // With no host at all nothing waits: the answer comes at once.
    server.reset();
    outcomes.clear();
    WidgetReloadClient(options.folder)
        .post(WidgetHostMessage::reloadAllControls,
              [&](std::optional<WidgetReloadError> error) { outcomes.push_back(error); });
    // post calls back before it returns when there is no socket to connect to, so outcomes is
    // already filled without running the event loop.
    ASSERT_EQ(outcomes.size(), 1u);
    ASSERT_TRUE(outcomes[0]);
    EXPECT_EQ(outcomes[0]->kind, WidgetReloadError::Kind::noWidgetHost);
}

} // namespace
