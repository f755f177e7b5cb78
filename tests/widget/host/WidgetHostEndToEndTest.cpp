/*
 * End-to-end tests of the widget host. The fixture stores one device through the app's
 * DeviceService in the shared container and binds UDP captures for that device's wake port and for
 * the agent port. It also points the runtime folder used for sockets at a temporary directory.
 * Each test starts a WidgetExtension in process, places widgets and controls, and drives them with
 * simulated clicks, socket reload requests and appearance changes. It then checks what the views
 * show and which datagrams arrive. The start, listen and reload calls return an optional error
 * that is empty on success. A second fixture launches the extension executable and follows its
 * debug output across kills and restarts.
 */
#include "helpers/database.helper.h"
#include "helpers/sqlite.helper.h"
#include "platform/plugins/deep_links/DeepLinkServer.h"
#include "platform/widgetkit/WidgetReloadClient.h"
#include "platform/widgetkit/host/ConfigurationDialog.h"
#include "platform/widgetkit/host/ControlView.h"
#include "platform/widgetkit/host/WidgetView.h"
#include "services/device.service.h"
#include "widget/DeviceControls.h"
#include "widget/PelzuWidgetProvider.h"
#include "widget/extension/WidgetExtension.h"
#include "widget/views/PelzuWidget.h"
#include "widget/views/PelzuWidgetEntryView.h"

#include "../core/WidgetStore.h"
#include "support/Environment.h"
#include "support/EventLoop.h"
#include "support/FakeAppearance.h"
#include "support/LookTest.h"
#include "support/ScopedEnvironment.h"
#include "support/TestNetwork.h"
#include "support/UdpCapture.h"
#include "support/WaitForTask.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace widget;
using platform::widgetkit::ControlView;
using platform::widgetkit::Placement;
using platform::widgetkit::unboxEntry;
using platform::widgetkit::WidgetConfiguration;
using platform::widgetkit::WidgetFamily;
using Target = PelzuWidgetEntryView::Target;

namespace {

// An address in the 127/8 loopback range, so the captures can bind it without a real network; the
// stored device's IP address points here.
const QHostAddress deskAddress(QStringLiteral("127.77.1.2"));
// Fixed port the agent capture binds; the lock tile's and the control's commands are expected to
// arrive here.
constexpr quint16 agentPort = 20388;

// Uses the "device" key, the same one the configuration dialog's picker edits.
WidgetConfiguration deviceConfiguration(qint64 id, const QString &name)
{
    WidgetConfiguration configuration;
    configuration.setValue(QStringLiteral("device"), DeviceEntity{id, name}.reference());
    return configuration;
}

// Accepts the configuration dialog that opens next, after picking `title`.
void pickInNextDialog(const QString &title, QStringList *offered)
{
    // A zero timer fires on the next event-loop pass; addControlInteractively runs the modal
    // dialog in a nested loop, so the callback lands inside it and reschedules itself until the
    // dialog is the active modal widget. The callback records each offered title before picking,
    // so the caller can check the list.
    QTimer::singleShot(0, qApp, [title, offered] {
        auto *dialog = qobject_cast<platform::widgetkit::ConfigurationDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            pickInNextDialog(title, offered); // not shown yet
            return;
        }
        QComboBox *picker = dialog->picker(QStringLiteral("device"));
        for (int i = 0; i < picker->count(); ++i)
            offered->append(picker->itemText(i));
        picker->setCurrentIndex(picker->findText(title));
        dialog->accept();
    });
}

void saveScreenshot(QWidget &widget, const char *name)
{
    testsupport::saveScreenshot(widget.grab().toImage(), QStringLiteral("widget"), QString::fromLatin1(name));
}

class WidgetHostEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The pelzu folder under the runtime directory is the socket folder that the extension,
        // the deep-link server and the reload client share.
        ASSERT_TRUE(QDir(runtime.path()).mkpath(QStringLiteral("pelzu")));
        env.set("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        // App's device store over the shared file in the test's container.
        devices = std::make_shared<app::DeviceService>(
            app::databaseProvider(app::database(platform::plugins::AppGroupDirectory::instance())), nullptr);
        ASSERT_TRUE(device.bind(deskAddress));
        ASSERT_TRUE(agent.bind(deskAddress, agentPort));
        testsupport::waitForTask(devices->addDevice(app::Device(
            QStringLiteral("Desk"), deskAddress.toString(), app::MacAddress(QStringLiteral("AA:BB:CC:DD:EE:02")),
            device.port(), QHostAddress(QStringLiteral("127.0.0.1")))));
        const auto stored = testsupport::waitForTask(devices->devices());
        ASSERT_EQ(stored.size(), 1);
        deskId = *stored[0]->id();
    }

    WidgetExtension::Options options() const
    {
        WidgetExtension::Options options;
        options.placementsPath = store.container() + QStringLiteral("/widget-host/placements.json");
        options.socketFolder = socketFolder();
        options.pelzuProgram = QStringLiteral(PELZU_EXECUTABLE);
        return options;
    }

    QString socketFolder() const { return runtime.filePath(QStringLiteral("pelzu")); }

    static PelzuWidgetEntryView *entryView(WidgetExtension &extension, const QUuid &id)
    {
        return qobject_cast<PelzuWidgetEntryView *>(extension.window().widgetView(id));
    }

    // Returns an empty string when there is no view, entry or device, so the polling predicates
    // can call it before the first timeline arrives.
    static QString shownName(PelzuWidgetEntryView *view)
    {
        return view && view->entry() && view->entry()->device ? view->entry()->device->device.name : QString();
    }

    widgettest::WidgetStore store;
    std::shared_ptr<app::DeviceService> devices;
    QTemporaryDir runtime;
    testsupport::ScopedEnvironment env;
    testsupport::UdpCapture device;
    testsupport::UdpCapture agent;
    qint64 deskId = 0;
};

TEST_F(WidgetHostEndToEnd, PlacedWidgetsAndControlFollowTheStoreAndSendWhatTheyAreTapped)
{
    platform::plugins::DeepLinkServer links({socketFolder(), std::chrono::milliseconds(5000)});
    ASSERT_FALSE(links.listen());
    QStringList received;
    QObject::connect(&links, &platform::plugins::DeepLinkServer::linkReceived, &links,
                     [&received](const QString &link) { received.append(link); });

    // Held by pointer so it can be destroyed and a fresh one started at the end of the test.
    auto extension = std::make_unique<WidgetExtension>(options());
    ASSERT_FALSE(extension->start());
    extension->window().show();
    auto &host = extension->host();

    // Before its first timeline a widget shows the sample device, as a placeholder that takes no taps.
    const auto small =
        host.addWidget(PelzuWidget::kind, WidgetFamily::systemSmall, deviceConfiguration(deskId, "Desk"));
    ASSERT_TRUE(small);
    PelzuWidgetEntryView *smallView = entryView(*extension, *small);
    ASSERT_TRUE(smallView);
    EXPECT_EQ(shownName(smallView), "Home PC");
    EXPECT_TRUE(smallView->isRedacted());
    // Taps on the redacted placeholder must send nothing: the later checks expect exactly one wake
    // packet and one agent datagram, and these clicks would otherwise add to them.
    QTest::mouseClick(smallView, Qt::LeftButton, {}, QPoint(smallView->width() / 2, 30));
    QTest::mouseClick(smallView, Qt::LeftButton, {}, QPoint(smallView->width() / 2, smallView->height() - 50));
    const auto medium =
        host.addWidget(PelzuWidget::kind, WidgetFamily::systemMedium, deviceConfiguration(deskId, "Desk"));
    ASSERT_TRUE(medium);
    PelzuWidgetEntryView *mediumView = entryView(*extension, *medium);

    // A control asks for its device first; the picker lists the stored devices.
    QStringList offered;
    // Scheduled before the call because addControlInteractively blocks in the modal dialog until
    // the dialog is answered.
    pickInNextDialog("Desk", &offered);
    const auto control = extension->window().addControlInteractively(ShutdownDeviceControl().kind);
    ASSERT_TRUE(control);
    EXPECT_EQ(offered, (QStringList{"None", "Desk"}));
    ControlView *controlView = extension->window().controlView(*control);
    ASSERT_TRUE(controlView);
    EXPECT_EQ(controlView->content().title, "Desk");

    // Polls until both views replace the sample with the stored device, read through their first
    // timelines.
    ASSERT_TRUE(
        testsupport::runUntil([&] { return shownName(smallView) == "Desk" && shownName(mediumView) == "Desk"; }, 5s));
    EXPECT_TRUE(smallView->entry()->device->isAwake);
    EXPECT_FALSE(smallView->isRedacted());
    EXPECT_FALSE(mediumView->isRedacted());

    // App renames the device and asks for a reload over the socket.
    testsupport::waitForTask(devices->updateDevice(app::Device(
        QStringLiteral("Desk renamed"), deskAddress.toString(), app::MacAddress(QStringLiteral("AA:BB:CC:DD:EE:02")),
        device.port(), QHostAddress(QStringLiteral("127.0.0.1")), deskId)));
    // An empty result means the request was delivered; the views then re-read the renamed row.
    ASSERT_FALSE(platform::widgetkit::WidgetReloadClient(socketFolder()).reloadAllTimelines());
    ASSERT_TRUE(testsupport::runUntil(
        [&] { return shownName(smallView) == "Desk renamed" && shownName(mediumView) == "Desk renamed"; }, 5s));
    saveScreenshot(extension->window(), "host-window-light");
    extension->window().setColorScheme(platform::widgetkit::ColorScheme::dark);
    extension->window().accentedAction()->trigger();
    // Switching the scheme and triggering the accented action change the environment of both
    // views.
    EXPECT_EQ(smallView->environment().renderingMode, platform::widgetkit::WidgetRenderingMode::accented);
    EXPECT_EQ(mediumView->environment().colorScheme, platform::widgetkit::ColorScheme::dark);
    saveScreenshot(extension->window(), "host-window-dark-accented");

    // The ring wakes, a tile and the control send their power commands.
    QTest::mouseClick(smallView, Qt::LeftButton, {}, smallView->targetRect(Target::ring).center().toPoint());
    const auto &packets = device.collect(5000);
    // Exactly one wake datagram reaches the device capture, and its size is asserted below.
    ASSERT_EQ(packets.size(), 1);
    EXPECT_EQ(packets[0].data.size(), 102);
    QTest::mouseClick(mediumView, Qt::LeftButton, {}, mediumView->targetRect(Target::lock).center().toPoint());
    ASSERT_EQ(agent.collect(5000).size(), 1);
    // The lock tile sends the device's MAC address with Command 3 to the agent port.
    EXPECT_EQ(agent.datagrams()[0].data, R"({"MacAddress":"AA:BB:CC:DD:EE:02","Command":3})");
    QTest::mouseClick(controlView, Qt::LeftButton, {}, controlView->buttonRect().center());
    // The capture keeps what it has already received, so the control's datagram is the second one,
    // after the lock tile's.
    ASSERT_TRUE(testsupport::runUntil([&] { return agent.collect(50).size() == 2; }, 5s));
    EXPECT_EQ(agent.datagrams()[1].data, R"({"MacAddress":"AA:BB:CC:DD:EE:02","Command":0})");

    // The card hands its link to Pelzu, which passes it to the running instance.
    QTest::mouseClick(mediumView, Qt::LeftButton, {}, mediumView->targetRect(Target::card).center().toPoint());
    // The card starts the Pelzu executable, which forwards the link through the socket folder to
    // the server here; 30 s allows for that process to start.
    ASSERT_TRUE(testsupport::runUntil([&] { return !received.isEmpty(); }, 30s));
    EXPECT_EQ(received, QStringList{QStringLiteral("pelzu://device/select?deviceId=%1").arg(deskId)});

    // Placements come back on the next start, configured as they were.
    const QList<Placement> placed = host.placements();
    // Destroying the extension and starting a new one with the same options reloads the placements
    // file.
    extension.reset();
    auto again = std::make_unique<WidgetExtension>(options());
    ASSERT_FALSE(again->start());
    EXPECT_EQ(again->host().placements(), placed);
    PelzuWidgetEntryView *restored = entryView(*again, *medium);
    ASSERT_TRUE(restored);
    ASSERT_TRUE(testsupport::runUntil([&] { return shownName(restored) == "Desk renamed"; }, 5s));
    // The control keeps the title saved in its configuration, "Desk", while the widget shows the
    // renamed row.
    EXPECT_EQ(again->window().controlView(*control)->content().title, "Desk");
}

TEST_F(WidgetHostEndToEnd, RequestsArrivingTogetherMakeOneReloadEach)
{
    WidgetExtension extension(options());
    ASSERT_FALSE(extension.start());
    const auto id =
        extension.host().addWidget(PelzuWidget::kind, WidgetFamily::systemSmall, deviceConfiguration(deskId, "Desk"));
    ASSERT_TRUE(id);
    auto *timeline = extension.host().timeline(*id);
    // Waits for the first reload to finish, so the burst below starts from a quiet state.
    ASSERT_TRUE(
        testsupport::runUntil([&] { return timeline->completedReloads() == 1 && !timeline->isReloading(); }, 5s));

    QSignalSpy batches(&extension.host(), &platform::widgetkit::WidgetHost::timelinesReloadStarted);
    const platform::widgetkit::WidgetReloadClient client(socketFolder());
    for (int i = 0; i < 10; ++i)
        ASSERT_FALSE(client.reloadAllTimelines());
    ASSERT_TRUE(
        testsupport::runUntil([&] { return timeline->completedReloads() > 1 && !timeline->isReloading(); }, 5s));
    // Leaves time for a second batch that was still queued when the first one finished.
    testsupport::runFor(300ms);
    // Ten requests in a burst: one reload (two at most, should the burst straddle the window).
    EXPECT_GE(batches.size(), 1);
    EXPECT_LE(batches.size(), 2);
    // One initial reload plus at most two batches gives at most three.
    EXPECT_LE(timeline->completedReloads(), 3);
}

TEST_F(WidgetHostEndToEnd, ASleepingDeviceDoesNotHoldUpTheOtherWidgets)
{
    PELZU_REQUIRE_ISOLATED_NETWORK();
    QString error;
    const auto network = testsupport::TestNetwork::create(175, false, &error);
    ASSERT_TRUE(network) << error.toStdString();
    const QString silent = network->address(40).toString();
    testsupport::waitForTask(
        devices->addDevice(app::Device(QStringLiteral("Sleeper"), silent,
                                       app::MacAddress(QStringLiteral("AA:BB:CC:DD:EE:40")), 9, QHostAddress(silent))));
    const auto stored = testsupport::waitForTask(devices->devices());
    ASSERT_EQ(stored.size(), 2);
    // The second row is taken as the sleeper, the device added here after Desk.
    const qint64 sleeperId = *stored[1]->id();

    WidgetExtension extension(options());
    ASSERT_FALSE(extension.start());
    auto &host = extension.host();
    const auto sleeper =
        host.addWidget(PelzuWidget::kind, WidgetFamily::systemSmall, deviceConfiguration(sleeperId, "Sleeper"));
    const auto desk = host.addWidget(PelzuWidget::kind, WidgetFamily::systemSmall, deviceConfiguration(deskId, "Desk"));
    ASSERT_TRUE(sleeper && desk);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(testsupport::runUntil([&] { return host.timeline(*desk)->completedReloads() == 1; }, 5s));
    // Desk's entry arriving within a second, while the sleeper's check is still running, shows
    // that the two timelines reload independently.
    EXPECT_LT(clock.elapsed(), 1000) << "the answering device's entry came after the sleeping one's check";
    EXPECT_TRUE(host.timeline(*sleeper)->isReloading());
    ASSERT_TRUE(testsupport::runUntil([&] { return host.timeline(*sleeper)->completedReloads() == 1; }, 5s));
    // When its check ends, the sleeper's entry still has the device, but marked asleep.
    EXPECT_FALSE(unboxEntry<PelzuWidgetEntry>(host.timeline(*sleeper)->currentEntry())->device->isAwake);
}

TEST_F(WidgetHostEndToEnd, RemovedWidgetIsGoneAndCancelledAddPlacesNothing)
{
    WidgetExtension extension(options());
    ASSERT_FALSE(extension.start());
    const auto id = extension.host().addWidget(PelzuWidget::kind, WidgetFamily::systemMedium, {});
    ASSERT_TRUE(id);
    // Removed while its first timeline runs: the late result touches nothing.
    ASSERT_TRUE(extension.host().remove(*id));
    EXPECT_FALSE(extension.window().widgetView(*id));
    // Rejects the control's configuration dialog once it is up, so the add returns no id.
    QTimer::singleShot(0, qApp, [] {
        if (QWidget *dialog = QApplication::activeModalWidget())
            qobject_cast<QDialog *>(dialog)->reject();
    });
    EXPECT_FALSE(extension.window().addControlInteractively(WakeDeviceControl().kind));
    // Gives the removed widget's first timeline time to finish, so a late result that re-added
    // anything would show up in the placements.
    testsupport::runFor(300ms);
    EXPECT_TRUE(extension.host().placements().isEmpty());
    // The saved placements file is empty as well, not only the host's list.
    EXPECT_TRUE(platform::widgetkit::PlacementStore(options().placementsPath).load().isEmpty());
}

TEST_F(WidgetHostEndToEnd, WidgetsFollowTheSystemAppearance)
{
    auto appearance = std::make_shared<testsupport::FakeAppearance>(platform::plugins::Brightness::Dark);
    // Installed before the extension starts, so the first environment a view gets is dark.
    platform::plugins::Appearance::setInstance(appearance);
    {
        WidgetExtension extension(options());
        ASSERT_FALSE(extension.start());
        const auto id = extension.host().addWidget(PelzuWidget::kind, WidgetFamily::systemSmall, {});
        ASSERT_TRUE(id);
        PelzuWidgetEntryView *view = entryView(extension, *id);
        ASSERT_TRUE(view);
        EXPECT_EQ(view->environment().colorScheme, platform::widgetkit::ColorScheme::dark);
        appearance->setBrightness(platform::plugins::Brightness::Light);
        // Checked right after the change with no wait, so the new scheme must reach the view
        // without an event-loop pass.
        EXPECT_EQ(view->environment().colorScheme, platform::widgetkit::ColorScheme::light);
        EXPECT_EQ(view->environment().renderingMode, platform::widgetkit::WidgetRenderingMode::fullColor);
    }
    platform::plugins::Appearance::setInstance(nullptr);
}

TEST_F(WidgetHostEndToEnd, ASecondHostOnTheSameSocketFolderIsRefused)
{
    WidgetExtension first(options());
    ASSERT_FALSE(first.start());
    WidgetExtension second(options());
    // The second start fails because the first extension still holds the socket folder.
    const auto error = second.start();
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->contains("another widget host")) << error->toStdString();
}

} // namespace

namespace {

// PelzuWidgetExtension as a user starts it.
class WidgetExtensionProcess : public ::testing::Test
{
protected:
    // Creates the socket folder that the child process will use under XDG_RUNTIME_DIR.
    void SetUp() override { ASSERT_TRUE(QDir(runtime.path()).mkpath(QStringLiteral("pelzu"))); }

    ~WidgetExtensionProcess() override
    {
        // Kills a child still running when a test ends early, so no process outlives the test.
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(10000);
        }
    }

    void start()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PELZU_APP_GROUP_DIR"), store.container());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        // The offscreen platform lets the process run without a display; the logging rule enables
        // the debug messages that printed() looks for.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("pelzu.widgethost.debug=true"));
        output.clear();
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        // Collects merged stdout and stderr as they arrive, so printed() sees everything the child
        // has written since start().
        QObject::connect(&process, &QProcess::readyRead, &process,
                         [this] { output += QString::fromUtf8(process.readAll()); });
        process.start(QStringLiteral(PELZU_WIDGET_EXTENSION), {});
        ASSERT_TRUE(process.waitForStarted(10000));
    }

    bool printed(const QString &text) const { return output.contains(text); }

    widgettest::WidgetStore store;
    QTemporaryDir runtime;
    QProcess process;
    QString output;
};

TEST_F(WidgetExtensionProcess, RestoresItsPlacementsServesReloadsAndComesBackAfterAKill)
{
    store.addDevice(4, "NAS", "127.0.0.1", "AA:BB:CC:DD:EE:04", 9, "127.0.0.1");
    const QString placements = store.container() + QStringLiteral("/widget-host/placements.json");
    Placement widget{QUuid::createUuid(), Placement::Type::widget, PelzuWidget::kind, WidgetFamily::systemMedium,
                     deviceConfiguration(4, "NAS")};
    Placement control{
        QUuid::createUuid(), Placement::Type::control, LockDeviceControl().kind, WidgetFamily::systemSmall, {}};
    // Written before the first start, so both rounds must restore these two placements from disk.
    ASSERT_TRUE(platform::widgetkit::PlacementStore(placements).save({widget, control}));

    const QString folder = runtime.filePath(QStringLiteral("pelzu"));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // start() uses ASSERT, which returns only from start() itself, so its fatal failure has to
        // be checked here.
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_TRUE(testsupport::runUntil([&] { return printed("restored 2 placements"); }, 30s))
            << output.toStdString();
        // Retried because the reload socket may not be listening yet when the placements are
        // reported restored.
        ASSERT_TRUE(testsupport::runUntil(
            [&] { return !platform::widgetkit::WidgetReloadClient(folder).reloadAllTimelines(); }, 10s));
        // Only the widget has a timeline, hence one; the control is reloaded separately below.
        ASSERT_TRUE(testsupport::runUntil([&] { return printed("reloading 1 timelines"); }, 10s))
            << output.toStdString();
        ASSERT_FALSE(platform::widgetkit::WidgetReloadClient(folder).reloadAllControls());
        ASSERT_TRUE(testsupport::runUntil([&] { return printed("reloading the controls"); }, 10s))
            << output.toStdString();
        // Killed without a chance to clean up: the next start takes over the stale socket.
        process.kill();
        ASSERT_TRUE(process.waitForFinished(10000));
    }
    // After two starts and two kills, the file still holds both placements.
    EXPECT_EQ(platform::widgetkit::PlacementStore(placements).load().size(), 2);
}

} // namespace
