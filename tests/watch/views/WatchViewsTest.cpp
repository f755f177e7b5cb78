/*
 * End-to-end tests of the watch screens: the real app, PhoneConnection and WatchSideSession run in
 * this process against a ScriptedPhone whose answer function replies to each message by its
 * action. SetUp installs default replies. Tests then change payload, holding, succeed or wrap
 * answer before startWatch builds the session, connection and app, and waits until the list
 * matches the phone's devices. The tests cover status pills, detail polling, action taps and their
 * haptics, scene phases taken from window state, and screenshots compared with stored reference
 * images. TearDown destroys the objects in the reverse order of their dependencies.
 */
#include "watch/ActionButton.h"
#include "watch/DeviceDetailView.h"
#include "watch/DeviceListView.h"
#include "watch/PelzuWatchApp.h"
#include "watch/PhoneConnection.h"
#include "watch/StatusPill.h"
#include "watch/WatchPalette.h"
#include "watch/WatchStyle.h"

#include "../RecordingWatchHaptics.h"
#include "../ScriptedPhone.h"

#include "platform/watchconnectivity/WatchSideSession.h"
#include "platform/watchkit/UserDefaults.h"
#include "support/AnimationDriver.h"
#include "support/EventLoop.h"
#include "support/LookTest.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;
using platform::watchconnectivity::WatchSideSession;
using platform::watchkit::UserDefaults;
using testsupport::drainPostedEvents;
using testsupport::runFor;
using testsupport::runUntil;
using watch::ActionState;
using watch::DeviceAction;
using watch::DeviceRow;
using watch::PelzuWatchApp;
using watch::PhoneConnection;
using watch::ScenePhase;
using watch::WatchPalette;
using watch::WatchTexts;
using namespace watchtest;

namespace {

// Folder under which the reference images of these views are looked up.
const QString area = QStringLiteral("watch/views");

// The watch application in this process, talking through a real session to a scripted phone end.
class WatchViewsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The temporary directory holds both the session runtime path and the stored defaults, so
        // each test starts without state left by an earlier one.
        ASSERT_TRUE(_temporary.isValid());
        runtime = _temporary.path() + QStringLiteral("/pelzu");
        defaults = std::make_unique<UserDefaults>(_temporary.path() + QStringLiteral("/config/watch-defaults"));
        phone = std::make_unique<ScriptedPhone>(runtime);
        // Default replies: the current payload for devices, no statuses, nothing for held actions
        // (released later by replyNext), awake for status, and succeed for any other action. The
        // holding check comes before status, so holding "status" holds status requests too.
        phone->answer = [this](const EncodableMap &message) -> std::optional<EncodableMap> {
            const QString action = message.value(QStringView(u"action")).toString();
            if (action == u"devices")
                return payload;
            if (action == u"statuses")
                return statusesReply({});
            if (holding.contains(action))
                return std::nullopt;
            if (action == u"status")
                return EncodableMap{{"isAwake", true}};
            return EncodableMap{{"success", succeed}};
        };
    }
    void TearDown() override
    {
        // App first, then connection, session and phone: the app uses the connection, the
        // connection uses the session, and the session talks to the phone.
        app.reset();
        connection.reset();
        session.reset();
        phone.reset();
    }

    // Starts the watch and waits until it shows the phone's list.
    void startWatch()
    {
        // Built only here so a test can reconfigure the phone before the watch connects.
        session = std::make_unique<WatchSideSession>(WatchSideSession::Options{runtime, 5s, 100ms});
        connection = std::make_unique<PhoneConnection>(session.get(), defaults.get());
        app = std::make_unique<PelzuWatchApp>(*connection, texts, haptics);
        app->show();
        // Waits until the session is reachable, at least one statuses request has gone out, there
        // is one row per device, and the empty state shows exactly when the device list is empty
        // (the two negations compare as booleans).
        ASSERT_TRUE(runUntil([&] {
            return session->isReachable() && phone->count("statuses") >= 1 &&
                   app->deviceList()->rows().size() == connection->devices().size() &&
                   !connection->devices().isEmpty() == !app->deviceList()->showsEmptyState();
        }));
        // Lets queued layout and update events run before the test inspects widgets.
        drainPostedEvents();
    }

    DeviceRow *row(std::int64_t id) const
    {
        // Linear search by id; returns null when no row has that id.
        for (DeviceRow *row : app->deviceList()->rows()) {
            if (row->device().id == id)
                return row;
        }
        return nullptr;
    }

    void openDetail(std::int64_t id)
    {
        DeviceRow *tapped = row(id);
        ASSERT_TRUE(tapped);
        QTest::mouseClick(tapped, Qt::LeftButton);
        // The detail exists as soon as the click is handled, but it may become visible only later,
        // hence the wait.
        ASSERT_TRUE(app->detail());
        ASSERT_TRUE(runUntil([&] { return app->detail()->isVisible(); }));
        drainPostedEvents();
    }

    QImage screenshot() const
    {
        // Drains first so pending updates appear in the grab.
        drainPostedEvents();
        return app->grab().toImage();
    }

    QTemporaryDir _temporary;
    QString runtime;
    // Two devices by default; tests replace it before startWatch to change the list.
    EncodableMap payload =
        devicesPayload({deviceEntry(7, "Office PC", "AA:BB:CC:DD:EE:07"), deviceEntry(8, "NAS", "AA:BB:CC:DD:EE:08")});
    QStringList holding; // actions whose replies wait for the test
    bool succeed = true; // what the phone answers to an action
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<ScriptedPhone> phone;
    std::unique_ptr<WatchSideSession> session;
    std::unique_ptr<PhoneConnection> connection;
    const WatchTexts texts{WatchTexts::Language::en};
    std::shared_ptr<RecordingWatchHaptics> haptics = std::make_shared<RecordingWatchHaptics>();
    std::unique_ptr<PelzuWatchApp> app;
};

} // namespace

TEST_F(WatchViewsTest, ARowShowsItsMacTextUntilAnAwakeStateArrives)
{
    startWatch();
    ASSERT_TRUE(row(7) && row(8));
    // The statuses reply carries no entries at first, so neither row has a pill.
    EXPECT_FALSE(row(7)->statusPill());
    EXPECT_FALSE(row(8)->statusPill());

    // Wraps a copy of the previous answer as inner, so only statuses changes and every other
    // action keeps its default reply.
    phone->answer = [inner = phone->answer](const EncodableMap &message) -> std::optional<EncodableMap> {
        if (message.value(QStringView(u"action")).toString() == u"statuses")
            return statusesReply({{"7", false}});
        return inner(message);
    };
    connection->requestStatuses();
    ASSERT_TRUE(runUntil([&] { return row(7)->statusPill() != nullptr; }));
    EXPECT_FALSE(row(7)->statusPill()->isAwake());
    EXPECT_EQ(row(7)->statusPill()->label(), QStringLiteral("Asleep"));
    // Row 8 had no entry in the reply, so it still has no pill.
    EXPECT_FALSE(row(8)->statusPill());
}

TEST_F(WatchViewsTest, ThePillTakesTheWidthOfItsWordAtEveryChange)
{
    bool awake = true;
    // awake is captured by reference, so each loop pass changes the reply without installing a new
    // answer.
    phone->answer = [&awake, inner = phone->answer](const EncodableMap &message) -> std::optional<EncodableMap> {
        if (message.value(QStringView(u"action")).toString() == u"statuses")
            return statusesReply({{"7", awake}});
        return inner(message);
    };
    startWatch();
    ASSERT_TRUE(runUntil([&] { return row(7)->statusPill() != nullptr; }));
    // "Asleep" is wider than "Awake": the row keeps its size, the pill must not.
    for (const bool next : {false, true, false}) {
        awake = next;
        connection->requestStatuses();
        ASSERT_TRUE(runUntil([&] { return row(7)->statusPill()->isAwake() == next; }));
        drainPostedEvents();
        const watch::StatusPill *pill = row(7)->statusPill();
        // After each change the pill's geometry equals its size hint for the new label.
        EXPECT_EQ(pill->width(), pill->sizeHint().width()) << pill->label().toStdString();
        EXPECT_EQ(pill->height(), pill->sizeHint().height());
    }
}

TEST_F(WatchViewsTest, NoDevicesShowsTheEmptyStateUnderTheTitle)
{
    // An empty device list, so the list shows its empty state.
    payload = devicesPayload({});
    startWatch();
    EXPECT_TRUE(app->deviceList()->showsEmptyState());
    EXPECT_EQ(app->title(), QStringLiteral("Pelzu"));
    EXPECT_TRUE(testsupport::matchesReference(screenshot(), area, "list-empty"));
}

TEST_F(WatchViewsTest, TheDetailPollsItsDeviceUntilItIsLeft)
{
    // Holds status replies, so each poll waits until replyNext releases it.
    holding << QStringLiteral("status");
    startWatch();
    openDetail(8);
    EXPECT_EQ(app->title(), QStringLiteral("NAS"));
    ASSERT_TRUE(runUntil([&] { return phone->count("status") == 1; })) << "the first request goes out on opening";
    EXPECT_EQ(phone->received.last().message, (EncodableMap{{"action", "status"}, {"deviceId", 8}}));
    EXPECT_FALSE(app->detail()->statusPill()->isVisibleTo(app->detail())) << "no state reported yet";
    ASSERT_TRUE(phone->replyNext("status", EncodableMap{{"isAwake", true}}));
    ASSERT_TRUE(runUntil([&] { return app->detail()->statusPill()->isVisibleTo(app->detail()); }));
    EXPECT_TRUE(app->detail()->statusPill()->isAwake());

    // The next request comes an interval after that answer; it is held, then the screen is left.
    ASSERT_TRUE(runUntil([&] { return phone->count("status") == 2; }, watch::DeviceDetailView::pollInterval + 5s));
    QTest::keyClick(app.get(), Qt::Key_Escape);
    // Escape leaves the detail at once: detail() is null and the title is back to the list's.
    EXPECT_FALSE(app->detail());
    EXPECT_EQ(app->title(), QStringLiteral("Pelzu"));
    ASSERT_TRUE(phone->replyNext("status", EncodableMap{{"isAwake", false}}));
    // The answer to a request still held when the screen closed is still applied to the
    // connection's state.
    ASSERT_TRUE(runUntil([&] { return connection->awakeStatus(8) == false; })) << "its answer is still applied";
    runFor(watch::DeviceDetailView::pollInterval + 1s);
    // After a further full interval there is still no third request, so polling ended with the
    // screen.
    EXPECT_EQ(phone->count("status"), 2);
}

TEST_F(WatchViewsTest, TwoQuickTapsSendOnceAndTheResultShows)
{
    holding << QStringLiteral("wake");
    startWatch();
    openDetail(7);
    watch::WakeRingButton *ring = app->detail()->wakeButton();
    QTest::mouseClick(ring, Qt::LeftButton);
    QTest::mouseClick(ring, Qt::LeftButton);
    ASSERT_TRUE(runUntil([&] { return phone->count("wake") == 1; }));
    // Gives a late second send time to arrive before asserting that only one went out.
    runFor(200ms);
    EXPECT_EQ(phone->count("wake"), 1);
    EXPECT_EQ(ring->state(), ActionState::sending);
    EXPECT_EQ(phone->received.last().message, (EncodableMap{{"action", "wake"}, {"deviceId", 7}}));

    // Another tile sends its own message beside it.
    succeed = false;
    QTest::mouseClick(app->detail()->tile(DeviceAction::lock), Qt::LeftButton);
    ASSERT_TRUE(runUntil([&] { return app->detail()->tile(DeviceAction::lock)->state() == ActionState::failed; }));
    EXPECT_TRUE(app->detail()->unreachableLabel()->isVisibleTo(app->detail()));
    // The lock failure does not disturb the wake ring, which is still sending.
    EXPECT_EQ(ring->state(), ActionState::sending);

    ASSERT_TRUE(phone->replyNext("wake", EncodableMap{{"success", true}}));
    ASSERT_TRUE(runUntil([&] { return ring->state() == ActionState::sent; }));
    // The wake success hides the unreachable label that the lock failure showed, and the haptics
    // play in answer order.
    EXPECT_FALSE(app->detail()->unreachableLabel()->isVisibleTo(app->detail()));
    EXPECT_EQ(haptics->played, QStringList({"failure", "success"}));
}

TEST_F(WatchViewsTest, AnActionOutlivesItsScreen)
{
    holding << QStringLiteral("shutdown");
    startWatch();
    openDetail(8);
    QTest::mouseClick(app->detail()->tile(DeviceAction::shutdown), Qt::LeftButton);
    ASSERT_TRUE(runUntil([&] { return phone->count("shutdown") == 1; }));
    // The back button is found as the app's QToolButton child; leaving destroys the detail while
    // shutdown is still held.
    QToolButton *back = app->findChild<QToolButton *>();
    ASSERT_TRUE(back && back->isVisible());
    QTest::mouseClick(back, Qt::LeftButton);
    ASSERT_FALSE(app->detail());
    drainPostedEvents();

    // Under AddressSanitizer a pointer to the gone screen would show here.
    ASSERT_TRUE(phone->replyNext("shutdown", EncodableMap{{"success", true}}));
    // The held reply, answered after the screen is gone, still plays its success haptic.
    ASSERT_TRUE(runUntil([&] { return !haptics->played.isEmpty(); }));
    EXPECT_EQ(haptics->played, QStringList({"success"}));
    runFor(2500ms); // past the result time
}

TEST_F(WatchViewsTest, ScenePhasesLeaveOneMonitorOnlyWhenActive)
{
    startWatch();
    struct Case
    {
        const char *what;
        QList<ScenePhase> phases;
        bool monitor;
    };
    // Cases run in sequence, each starting from the phase the previous one left. The monitor must
    // exist only when the last phase is active.
    const Case cases[] = {
        {"active, inactive, active", {ScenePhase::active, ScenePhase::inactive, ScenePhase::active}, true},
        {"inactive, active, inactive", {ScenePhase::inactive, ScenePhase::active, ScenePhase::inactive}, false},
        {"active, background", {ScenePhase::active, ScenePhase::background}, false},
        {"background, active", {ScenePhase::background, ScenePhase::active}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const qsizetype before = phone->count("devices");
        bool wentActive = false;
        for (ScenePhase phase : c.phases) {
            // Checked before the phase is set, so it is true only when a phase actually changes to
            // active; each such change must trigger a new devices request.
            wentActive = wentActive || (phase == ScenePhase::active && app->scenePhase() != phase);
            app->setScenePhase(phase);
        }
        EXPECT_EQ(connection->hasStatusMonitor(), c.monitor);
        if (wentActive) {
            EXPECT_TRUE(runUntil([&] { return phone->count("devices") > before; }))
                << "becoming active asks for the list";
        }
    }
}

// Phases come from real window state: active while the app's window is active, inactive while
// another window is active, background when minimized or hidden. The status monitor exists only in
// the active phase.
TEST_F(WatchViewsTest, TheWindowGivesThePhase)
{
    startWatch();
    app->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(app.get()));
    EXPECT_EQ(app->scenePhase(), ScenePhase::active);
    EXPECT_TRUE(connection->hasStatusMonitor());

    // A second top-level window takes activation away from the app; it is destroyed when the test
    // ends.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    ASSERT_TRUE(runUntil([&] { return app->scenePhase() == ScenePhase::inactive; }));
    EXPECT_FALSE(connection->hasStatusMonitor());

    app->showMinimized();
    ASSERT_TRUE(runUntil([&] { return app->scenePhase() == ScenePhase::background; }));
    EXPECT_FALSE(connection->hasStatusMonitor());

    app->showNormal();
    app->activateWindow();
    ASSERT_TRUE(runUntil([&] { return app->scenePhase() == ScenePhase::active; }));
    EXPECT_TRUE(connection->hasStatusMonitor());

    app->hide();
    ASSERT_TRUE(runUntil([&] { return app->scenePhase() == ScenePhase::background; }));
    EXPECT_FALSE(connection->hasStatusMonitor());
}

namespace {

// Returns true at the first pixel whose RGB exactly equals the colour (no tolerance, alpha
// ignored). Both loop bounds are inclusive, because right() and bottom() are the last pixels
// inside the rect.
bool hasColour(const QImage &image, const QRect &rect, QColor colour)
{
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            if (image.pixelColor(x, y).rgb() == colour.rgb())
                return true;
        }
    }
    return false;
}

QColor at(QWidget *widget, QPoint point)
{
    // Grabs the whole widget on each call; the point is in widget coordinates.
    return widget->grab().toImage().pixelColor(point);
}

} // namespace

TEST_F(WatchViewsTest, TheListLooksAsDrawn)
{
    // A third device with a long name and a long MAC text shows how overlong content is drawn.
    payload =
        devicesPayload({deviceEntry(7, "Office PC", "AA:BB:CC:DD:EE:07"), deviceEntry(8, "NAS", "AA:BB:CC:DD:EE:08"),
                        deviceEntry(9, "A very long device name that cannot fit", "AA:BB:CC:DD:EE:09:AA:BB:CC")});
    phone->answer = [inner = phone->answer](const EncodableMap &message) -> std::optional<EncodableMap> {
        if (message.value(QStringView(u"action")).toString() == u"statuses")
            return statusesReply({{"7", true}, {"8", false}});
        return inner(message);
    };
    startWatch();
    ASSERT_TRUE(runUntil([&] { return row(8)->statusPill() != nullptr; }));
    EXPECT_TRUE(testsupport::matchesReference(screenshot(), area, "list"));

    // Row background is the surface colour; the MAC text is in the secondary colour.
    DeviceRow *third = row(9);
    // A pixel near the top middle of the row shows the row background.
    EXPECT_EQ(at(third, {third->width() / 2, 3}).rgb(), WatchPalette::surface().rgb());
    EXPECT_TRUE(hasColour(third->grab().toImage(), third->rect(), WatchPalette::secondaryText()));
    // The awake pill: its ink is green, its capsule green at 15 % over the row.
    const QImage pill = row(7)->statusPill()->grab().toImage();
    EXPECT_TRUE(hasColour(pill, pill.rect(), WatchPalette::awakeGreen()));
    const QImage asleep = row(8)->statusPill()->grab().toImage();
    EXPECT_TRUE(hasColour(asleep, asleep.rect(), WatchPalette::errorCoral()));
}

TEST_F(WatchViewsTest, TheDetailLooksAsDrawnInEveryState)
{
    testsupport::AnimationDriver animations; // the spinner stands still for the screenshot
    holding << QStringLiteral("wake") << QStringLiteral("reboot");
    startWatch();
    // Asks for device 7's state before opening, so the detail starts with a known state.
    connection->requestStatus(7);
    ASSERT_TRUE(runUntil([&] { return connection->awakeStatus(7).has_value(); }));
    openDetail(7);
    watch::WakeRingButton *ring = app->detail()->wakeButton();

    // The ring: 100 x 100 points, its outline 7 wide inside the square, filled with the surface colour.
    const int edge = qRound(watch::WatchStyle::px(100));
    ASSERT_EQ(ring->size(), QSize(edge, edge));
    const int middle = edge / 2;
    // Points 3.5 pt inward from the left and top edges lie in the middle of the 7 pt outline; 12
    // pt inward lies past it, in the fill.
    EXPECT_EQ(at(ring, {qRound(watch::WatchStyle::px(3.5)), middle}).rgb(), WatchPalette::outline().rgb());
    EXPECT_EQ(at(ring, {middle, qRound(watch::WatchStyle::px(3.5))}).rgb(), WatchPalette::outline().rgb());
    EXPECT_EQ(at(ring, {qRound(watch::WatchStyle::px(12)), middle}).rgb(), WatchPalette::surface().rgb());
    EXPECT_TRUE(testsupport::matchesReference(screenshot(), area, "detail-idle"));

    QTest::mouseClick(ring, Qt::LeftButton);
    // The tap sets sending synchronously, before any message reaches the phone.
    ASSERT_EQ(ring->state(), ActionState::sending);
    EXPECT_TRUE(testsupport::matchesReference(screenshot(), area, "detail-sending"));

    // replyNext can release only a request the phone already holds, so the test waits for one.
    ASSERT_TRUE(runUntil([&] { return !phone->held("wake").isEmpty(); }));
    ASSERT_TRUE(phone->replyNext("wake", EncodableMap{{"success", true}}));
    ASSERT_TRUE(runUntil([&] { return ring->state() == ActionState::sent; }));
    EXPECT_TRUE(hasColour(ring->grab().toImage(), ring->rect(), WatchPalette::awakeGreen()));
    EXPECT_TRUE(testsupport::matchesReference(screenshot(), area, "detail-sent"));

    QTest::mouseClick(app->detail()->tile(DeviceAction::reboot), Qt::LeftButton);
    ASSERT_TRUE(runUntil([&] { return !phone->held("reboot").isEmpty(); }));
    ASSERT_TRUE(phone->replyNext("reboot", EncodableMap{{"success", false}}));
    watch::ActionTile *reboot = app->detail()->tile(DeviceAction::reboot);
    ASSERT_TRUE(runUntil([&] { return reboot->state() == ActionState::failed; }));
    EXPECT_TRUE(hasColour(reboot->grab().toImage(), reboot->rect(), WatchPalette::errorCoral()));
    // The tile's top edge keeps the surface colour, so the coral checked above is drawn inside the
    // tile rather than as its background.
    EXPECT_EQ(at(reboot, {reboot->width() / 2, 2}).rgb(), WatchPalette::surface().rgb());
    EXPECT_TRUE(app->detail()->unreachableLabel()->isVisibleTo(app->detail()));
    EXPECT_TRUE(testsupport::matchesReference(screenshot(), area, "detail-failed"));
    // The grid sits below the fold of the small face.
    EXPECT_TRUE(testsupport::matchesReference(reboot->grab().toImage(), area, "tile-failed"));
}
