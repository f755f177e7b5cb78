/*
 * Drives DeviceCommandsCubit end to end over a paired engine messenger. The fixture answers the
 * wake and ping channels on the host end, logs each request in order, and records every alert and
 * every state the cubit publishes. Tests then check which requests left, what the alert said,
 * which state followed, and how the user store's wake counter and the review prompt moved.
 * PowerCommands adds its own network namespace and captures the command datagrams. WithTheHost
 * registers the host's own handlers, so the magic packet and the ping really go out on loopback.
 */
#include "cubit/alert_cubit/alert_cubit.h"
#include "cubit/device_commands_cubit/device_commands_cubit.h"
#include "host/AppDelegate.h"
#include "lang/app-localizations.h"
#include "platform/channels/PingRequest.h"
#include "platform/channels/WakeOnLanRequest.h"
#include "platform/engine/BinaryMessenger.h"
#include "platform/engine/MethodChannel.h"
#include "services/network.service.h"
#include "services/user.service.h"
#include "services/wake-on-lan.service.h"
#include "support/Environment.h"
#include "support/EventLoop.h"
#include "support/FakeHostResolver.h"
#include "support/FakeStoreReview.h"
#include "support/OwnNetworkNamespace.h"
#include "support/TestStores.h"
#include "support/UdpCapture.h"
#include "support/WaitForTask.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <limits>

#include <memory>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using app::AlertCubit;
using app::DeviceAwakeStatusEnum;
using app::DeviceCommandsCubit;
using app::DevicePtr;
using platform::bloc::StatePtr;
using platform::engine::BinaryMessenger;
using platform::engine::MethodCall;
using platform::engine::MethodChannel;
using platform::engine::MethodResult;
using testsupport::waitForTask;

namespace {

// Every device the fixture builds carries this MAC, so each expected wake log line and datagram
// payload contains it.
const QString mac = QStringLiteral("AA:BB:CC:DD:EE:FF");

// Names a state's kind so that whole sequences of published states compare as string vectors; "?"
// is returned only for a kind outside the listed cases.
std::string kindOf(const StatePtr<app::DeviceCommandsState> &state)
{
    using Kind = app::DeviceCommandsState::Kind;
    switch (state->kind()) {
    case Kind::Idle:
        return "Idle";
    case Kind::WakeUpSuccess:
        return "WakeUpSuccess";
    case Kind::WakeUpError:
        return "WakeUpError";
    case Kind::WakeUpErrorNoDeviceSelected:
        return "WakeUpErrorNoDeviceSelected";
    case Kind::ShutdownSuccess:
        return "ShutdownSuccess";
    case Kind::ShutdownError:
        return "ShutdownError";
    }
    return "?";
}

// One published alert, kept so a test can check its kind and text and call its close callback
// later, in any order.
struct Alert
{
    bool error = false;
    QString message;
    std::function<void()> onClose;
};

// What reached the host, in order: "ping <address> <timeout>" and
// "wake <address> <mac> <port>".
using HostLog = std::vector<std::string>;

} // namespace

// The real engine messenger between App's services and a host end whose
// handlers answer as the host does: wakes with true (or an error), pings held
// until the test lets them go.
class DeviceCommands : public ::testing::Test
{
protected:
    // How the wake handler replies: Success answers true at once, Error answers with an error, and
    // Hold keeps the result in _heldWakes until releaseWakes or TearDown answers it.
    enum class WakeAnswer { Success, Error, Hold };

    void SetUp() override
    {
        // createPair gives two connected ends: the services send on App's end, and the channels
        // registered on _host answer.
        auto [host, appEnd] = BinaryMessenger::createPair();
        _host = std::move(host);
        _app = std::move(appEnd);
        network = std::make_shared<app::NetworkService>(_app.get());
        wakeOnLan = std::make_shared<app::WakeOnLanService>(_app.get());
        // Built on the same network service, so calls made through devices reach the same host
        // end.
        devices = std::make_shared<app::DeviceService>(stores.provider(), network);

        MethodChannel(_host.get(), QStringLiteral("pelzu/wakeOnLan"))
            .setMethodCallHandler([this](const MethodCall &call, const MethodResult &result) {
                const auto request = platform::channels::WakeOnLanRequest::fromArguments(call.arguments);
                // ASSERT_TRUE inside this void lambda only returns from the handler, so a request
                // that cannot be parsed fails the test and gets no answer.
                ASSERT_TRUE(request);
                log.push_back("wake " + request->ipAddress.toStdString() + " " + request->macAddress.toStdString() +
                              " " + std::to_string(request->port));
                // Runs after the request is logged but before it is answered, so a test can
                // inspect the device while the wake is still open.
                if (onWake)
                    onWake();
                switch (wakeAnswer) {
                case WakeAnswer::Success:
                    result.success(true);
                    break;
                case WakeAnswer::Error:
                    result.error(QStringLiteral("UNAVAILABLE"), QStringLiteral("could not send"));
                    break;
                case WakeAnswer::Hold:
                    // Left unanswered: the app's wake task keeps waiting until releaseWakes or
                    // TearDown replies.
                    _heldWakes.push_back(result);
                    break;
                }
            });
        // Pings are never answered here, so a device being checked stays PENDING until TearDown
        // fails the held results.
        MethodChannel(_host.get(), QStringLiteral("pelzu/ping"))
            .setMethodCallHandler([this](const MethodCall &call, const MethodResult &result) {
                const auto request = platform::channels::PingRequest::fromArguments(call.arguments);
                ASSERT_TRUE(request);
                log.push_back("ping " + request->ipAddress.toStdString() + " " +
                              std::to_string(qint64(request->timeout)));
                _heldPings.push_back(result);
            });

        _alerts = std::make_unique<AlertCubit>();
        _alerts->listen(_alerts.get(), [this](const StatePtr<app::AlertState> &state) {
            // Only states with a message are kept; the plain state published after a close has
            // none, so the alerts list stays the same.
            if (state->message)
                alerts.push_back({state.is<app::ErrorAlertState>(), *state->message, state->onClose});
        });
        // English texts, so the message checks below match; makeCubit can later build a cubit with
        // other localizations.
        makeCubit(app::lookupAppLocalizations(QLocale(QLocale::English)));
    }

    void TearDown() override
    {
        // Let every waiting ping and wake end, so no check is left hanging.
        for (const auto &ping : _heldPings)
            ping.error(QStringLiteral("UNAVAILABLE"), QStringLiteral("timed out"));
        releaseWakes();
        // The replies above are queued events; draining them before the resets lets the waiting
        // tasks finish while the cubit and AlertCubit still exist.
        testsupport::drainPostedEvents();
        _cubit.reset();
        _alerts.reset();
    }

    // Answers the held wake requests with success.
    void releaseWakes()
    {
        for (const auto &wake : _heldWakes)
            wake.success(true);
        // Cleared so that TearDown, which calls this again, does not answer the same result twice.
        _heldWakes.clear();
    }

    // Clears the recorded states and replaces the cubit. The old cubit is destroyed by the reset,
    // and the new one uses the same AlertCubit, services and stores.
    void makeCubit(const app::AppLocalizations &localizations)
    {
        states.clear();
        _cubit = std::make_unique<DeviceCommandsCubit>(
            localizations, *_alerts, DeviceCommandsCubit::Services{devices, stores.users, wakeOnLan, review});
        _cubit->listen(_cubit.get(),
                       [this](const StatePtr<app::DeviceCommandsState> &state) { states.push_back(kindOf(state)); });
    }

    DeviceCommandsCubit &cubit() { return *_cubit; }

    // A device pinged through the host, resolving host names with a table of its own.
    DevicePtr device(const QString &wakeAddress, const QString &pingAddress = QStringLiteral("10.0.0.5"), int port = 9)
    {
        // Name "PC", the given wake address and port, the fixed MAC, and the ping address; the two
        // nullopt fields stay empty. Pings go through the network service's pinger, so they reach
        // the ping channel.
        return std::make_shared<app::Device>(QStringLiteral("PC"), wakeAddress, app::MacAddress(mac), port,
                                             QHostAddress(pingAddress), std::nullopt, std::nullopt,
                                             app::DeviceNetwork{app::NetworkService::devicePinger(network), resolver});
    }

    // Both helpers block on the user store's task, so the counter is read or written before the
    // test goes on.
    int wakeCount() { return waitForTask(stores.users->wakeUpCalls()); }
    void setWakeCount(int count) { waitForTask(stores.users->setWakeUpCalls(count)); }

    // Runs the loop until `count` alerts have been published, then delivers what is still queued, to catch extras.
    bool alertsReach(std::size_t count)
    {
        // Gives up after 5 s and returns false. The drain that follows lets any extra alert
        // arrive, so a later size check can catch it.
        const bool reached = testsupport::runUntil([&] { return alerts.size() >= count; }, 5s);
        testsupport::drainPostedEvents();
        return reached;
    }

    testsupport::TestStores stores;
    // Over App's end of the messenger; power commands go through `devices`.
    std::shared_ptr<app::NetworkService> network;
    std::shared_ptr<app::WakeOnLanService> wakeOnLan;
    std::shared_ptr<app::DeviceService> devices;
    // Host names resolve only through entries a test adds, so "nas" and "pc-1" resolve to nothing.
    std::shared_ptr<testsupport::FakeHostResolver> resolver = std::make_shared<testsupport::FakeHostResolver>();
    // Counts availability queries and review requests; a test can mark the review unavailable or
    // make the availability query fail.
    std::shared_ptr<testsupport::FakeStoreReview> review = std::make_shared<testsupport::FakeStoreReview>();
    // Read on every wake call, so a test can change it between commands.
    WakeAnswer wakeAnswer = WakeAnswer::Success;
    std::function<void()> onWake;
    HostLog log;
    std::vector<Alert> alerts;
    std::vector<std::string> states;

    BinaryMessenger &hostEnd() { return *_host; }

private:
    std::unique_ptr<BinaryMessenger> _host;
    std::unique_ptr<BinaryMessenger> _app;
    // Results held back from the host end; TearDown answers every one of them.
    std::vector<MethodResult> _heldPings;
    std::vector<MethodResult> _heldWakes;
    std::unique_ptr<AlertCubit> _alerts;
    std::unique_ptr<DeviceCommandsCubit> _cubit;
};

// A null device gives one error alert and the no-device state, sends nothing, and leaves the
// counter at 0.
TEST_F(DeviceCommands, WakeWithoutADeviceSaysSoAndSendsNothing)
{
    waitForTask(cubit().wakeUpDevice(nullptr));
    testsupport::drainPostedEvents();

    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_TRUE(alerts[0].error);
    EXPECT_EQ(alerts[0].message, QStringLiteral("No device has been selected"));
    EXPECT_EQ(states, (std::vector<std::string>{"WakeUpErrorNoDeviceSelected"}));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(wakeCount(), 0);

    // This outcome carries no reset: it stays until the next command.
    alerts[0].onClose();
    EXPECT_EQ(states, (std::vector<std::string>{"WakeUpErrorNoDeviceSelected"}));
}

TEST_F(DeviceCommands, UnresolvableWakeAddressFailsWithoutCountingOrSending)
{
    // A nonzero start shows that the counter is left as it was, not reset.
    setWakeCount(7);
    // "nas" is no host name to the pattern and no IP literal.
    waitForTask(cubit().wakeUpDevice(device(QStringLiteral("nas"))));
    testsupport::drainPostedEvents();

    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_TRUE(alerts[0].error);
    EXPECT_EQ(alerts[0].message, QStringLiteral("An error occurred when trying to send magic packet"));
    EXPECT_EQ(states, (std::vector<std::string>{"WakeUpError"}));
    EXPECT_TRUE(log.empty()) << "not even a ping";
    EXPECT_EQ(wakeCount(), 7);

    // A wake that failed before its request left carries no reset either.
    alerts[0].onClose();
    EXPECT_EQ(states, (std::vector<std::string>{"WakeUpError"}));
}

TEST_F(DeviceCommands, WakeShowsPendingFirstAndReportsTheHostsAnswerWhenItComes)
{
    resolver->add(QStringLiteral("mypc.local"), {QHostAddress(QStringLiteral("10.0.0.44"))});
    const DevicePtr pc = device(QStringLiteral("mypc.local"), QStringLiteral("10.0.0.44"), 7);
    std::optional<DeviceAwakeStatusEnum> statusAtWake;
    // Records the device's status at the moment the wake request reaches the host.
    onWake = [&] { statusAtWake = pc->awakeStatus().value().status; };
    // Holding the wake exposes the span between sending the request and the host's answer.
    wakeAnswer = WakeAnswer::Hold;

    waitForTask(cubit().wakeUpDevice(pc));
    // Both requests are sent asynchronously, so the test waits until the log holds two entries.
    ASSERT_TRUE(testsupport::runUntil([&] { return log.size() == 2; }, 5s));
    // The check starts before the wake request, which carries the resolved address.
    EXPECT_EQ(log, (HostLog{"ping 10.0.0.44 60000", "wake 10.0.0.44 AA:BB:CC:DD:EE:FF 7"}));
    EXPECT_EQ(statusAtWake, DeviceAwakeStatusEnum::PENDING);
    EXPECT_EQ(wakeCount(), 1);
    // Nothing is reported before the host answers.
    EXPECT_TRUE(alerts.empty());
    EXPECT_TRUE(states.empty());

    // Only when the held wake is answered do the success alert and state come through.
    releaseWakes();
    ASSERT_TRUE(alertsReach(1));
    EXPECT_EQ(states, (std::vector<std::string>{"WakeUpSuccess"}));
}

TEST_F(DeviceCommands, WakeOutcomeFollowsTheHostsAnswerAndResetsWhenItsAlertCloses)
{
    const struct
    {
        WakeAnswer answer;
        bool error;
        const char *message;
        const char *state;
    } cases[] = {
        {WakeAnswer::Success, false, "Sent magic packet successfully", "WakeUpSuccess"},
        {WakeAnswer::Error, true, "An error occurred when trying to send magic packet", "WakeUpError"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.state);
        // Fixture records are cleared for each case, but the wake counter is not, which is why it
        // reads 2 after both cases.
        alerts.clear();
        states.clear();
        log.clear();
        wakeAnswer = c.answer;
        waitForTask(cubit().wakeUpDevice(device(QStringLiteral("10.0.0.255"))));
        ASSERT_TRUE(alertsReach(1));
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].error, c.error);
        EXPECT_EQ(alerts[0].message, QString::fromUtf8(c.message));
        EXPECT_EQ(states, (std::vector<std::string>{c.state}));
        EXPECT_EQ(log.back(), "wake 10.0.0.255 AA:BB:CC:DD:EE:FF 9");

        // When a sent request's alert closes, Idle is published after the outcome, whether the
        // wake succeeded or failed.
        alerts[0].onClose();
        EXPECT_EQ(states, (std::vector<std::string>{c.state, "Idle"}));
    }
    // The request went out both times, so both counted.
    EXPECT_EQ(wakeCount(), 2);
}

TEST_F(DeviceCommands, AnOlderAlertClosingLateLeavesANewerOutcomeInPlace)
{
    // Both wakes finish before either alert closes.
    waitForTask(cubit().wakeUpDevice(device(QStringLiteral("10.0.0.255"))));
    ASSERT_TRUE(alertsReach(1));
    waitForTask(cubit().wakeUpDevice(device(QStringLiteral("10.0.0.254"))));
    ASSERT_TRUE(alertsReach(2));
    const auto outcomes = states.size();

    // The first alert's close finds a newer outcome in place and publishes nothing; only the
    // latest alert's close brings back Idle.
    alerts[0].onClose();
    EXPECT_EQ(states.size(), outcomes) << "the newer outcome stays";
    alerts[1].onClose();
    EXPECT_EQ(states.back(), "Idle");
}

TEST_F(DeviceCommands, TheReviewIsOfferedAtTheFiftiethWakeOnly)
{
    const struct
    {
        int before;
        bool folder;
        bool offered;
    } cases[] = {
        {47, false, false}, // the 48th
        {48, false, false}, // the 49th
        {49, false, true},  // the 50th
        {50, false, false}, // the 51st
        {99, false, false}, // the 100th
        {49, true, true},   // a folder wake counts once, and reaches 50 too
        {48, true, false},
    };
    // Each case sets the counter to `before`, wakes once, and checks that the counter rose by one
    // and whether exactly one review request was made. From 49 the wake reaches 50 and one request
    // is made; from 99 it reaches 100 and none is made.
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.before) + (c.folder ? " folder" : " single"));
        setWakeCount(c.before);
        const int requestsBefore = review->reviewRequests;
        alerts.clear();
        // A two-device folder wake still adds only one to the counter.
        if (c.folder)
            waitForTask(
                cubit().wakeUpDevices({device(QStringLiteral("10.0.0.1")), device(QStringLiteral("10.0.0.2"))}));
        else
            waitForTask(cubit().wakeUpDevice(device(QStringLiteral("10.0.0.1"))));
        ASSERT_TRUE(alertsReach(1));
        EXPECT_EQ(wakeCount(), c.before + 1);
        EXPECT_EQ(review->reviewRequests - requestsBefore, c.offered ? 1 : 0);
    }
}

TEST_F(DeviceCommands, TheWakeCounterStopsAtItsLargestValue)
{
    constexpr int largest = std::numeric_limits<int>::max();
    // From max - 1 the first wake reaches max. Later single and folder wakes leave it at max,
    // still succeed, and never offer the review.
    setWakeCount(largest - 1);
    waitForTask(cubit().wakeUpDevice(device(QStringLiteral("10.0.0.1"))));
    ASSERT_TRUE(alertsReach(1));
    EXPECT_EQ(wakeCount(), largest);

    waitForTask(cubit().wakeUpDevice(device(QStringLiteral("10.0.0.1"))));
    ASSERT_TRUE(alertsReach(2));
    EXPECT_EQ(wakeCount(), largest);
    waitForTask(cubit().wakeUpDevices({device(QStringLiteral("10.0.0.1"))}));
    ASSERT_TRUE(alertsReach(3));
    EXPECT_EQ(wakeCount(), largest);
    EXPECT_EQ(alerts[2].message, QStringLiteral("Sent magic packet successfully"));
    EXPECT_EQ(review->reviewRequests, 0);
}

TEST_F(DeviceCommands, TheStoreDecidesWhetherTheReviewShowsButNeverStopsTheWake)
{
    const struct
    {
        const char *why;
        bool available;
        bool failAvailability;
    } cases[] = {
        {"unavailable", false, false},
        {"availability unknown", true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        review->available = c.available;
        review->failAvailability = c.failAvailability;
        // At 49 the next wake is the 50th, so the store is asked once whether a review can show.
        // When it cannot, or the query fails, no review is requested, and the wake still goes out
        // and counts.
        setWakeCount(49);
        alerts.clear();
        log.clear();
        const int queriesBefore = review->availabilityQueries;

        waitForTask(cubit().wakeUpDevice(device(QStringLiteral("10.0.0.1"))));
        ASSERT_TRUE(alertsReach(1));
        EXPECT_EQ(review->availabilityQueries, queriesBefore + 1);
        EXPECT_EQ(review->reviewRequests, 0);
        EXPECT_EQ(alerts[0].message, QStringLiteral("Sent magic packet successfully"));
        EXPECT_EQ(log.back(), "wake 10.0.0.1 AA:BB:CC:DD:EE:FF 9");
        EXPECT_EQ(wakeCount(), 50);
    }
}

TEST_F(DeviceCommands, AnUnreadableWakeCounter)
{
    // With userData gone, the wake counter can no longer be read or stored.
    stores.db().execute(QStringLiteral("DROP TABLE userData"));

    // A single wake fails before its request.
    waitForTask(cubit().wakeUpDevice(device(QStringLiteral("10.0.0.1"))));
    testsupport::drainPostedEvents();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_TRUE(alerts[0].error);
    EXPECT_EQ(alerts[0].message, QStringLiteral("An error occurred when trying to send magic packet"));
    EXPECT_EQ(states, (std::vector<std::string>{"WakeUpError"}));
    EXPECT_TRUE(log.empty());

    // A folder wake has sent its requests by then, and ends without a report.
    EXPECT_ANY_THROW(waitForTask(cubit().wakeUpDevices({device(QStringLiteral("10.0.0.1"))})));
    testsupport::drainPostedEvents();
    EXPECT_EQ(log, (HostLog{"ping 10.0.0.5 60000", "wake 10.0.0.1 AA:BB:CC:DD:EE:FF 9"}));
    EXPECT_EQ(alerts.size(), 1u);
    EXPECT_EQ(states.size(), 1u);
}

TEST_F(DeviceCommands, WakeAllSkipsWhatCannotBeWokenAndReportsSuccess)
{
    setWakeCount(3);
    // The host fails every wake, yet the folder reports success because per-device results are
    // ignored.
    wakeAnswer = WakeAnswer::Error; // ignored per device
    waitForTask(cubit().wakeUpDevices({device(QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.11")),
                                       device(QStringLiteral("nas"), QStringLiteral("10.0.0.12")),
                                       device(QStringLiteral("10.0.0.3"), QStringLiteral("10.0.0.13"))}));
    ASSERT_TRUE(alertsReach(1));

    // Two requests, each after its device's check started; the unresolvable one not even pinged.
    EXPECT_EQ(log, (HostLog{"ping 10.0.0.11 60000", "wake 10.0.0.1 AA:BB:CC:DD:EE:FF 9", "ping 10.0.0.13 60000",
                            "wake 10.0.0.3 AA:BB:CC:DD:EE:FF 9"}));
    // 3 becomes 4: the folder counted once, not once per device.
    EXPECT_EQ(wakeCount(), 4);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_FALSE(alerts[0].error);
    EXPECT_EQ(alerts[0].message, QStringLiteral("Sent magic packet successfully"));
    EXPECT_EQ(states, (std::vector<std::string>{"WakeUpSuccess"}));
    alerts[0].onClose();
    EXPECT_EQ(states.back(), "Idle");

    // An empty folder still counts and succeeds.
    alerts.clear();
    // No alertsReach here: the counter and the alert are already in place when the task returns.
    waitForTask(cubit().wakeUpDevices({}));
    EXPECT_EQ(wakeCount(), 5);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, QStringLiteral("Sent magic packet successfully"));
}

// Power commands go out as datagrams to port 20388 of the wake address, here
// loopback in a network namespace of this test's own.
class PowerCommands : public DeviceCommands
{
protected:
    void SetUp() override
    {
        // The namespace is entered before the bind, so the capture and the app's sends share the
        // same loopback.
        PELZU_REQUIRE_ISOLATED_NETWORK();
        QString error;
        ASSERT_TRUE(testsupport::enterOwnNetworkNamespace(&error)) << error.toStdString();
        // Bound before the fixture's SetUp builds the cubit, so no command can be sent before the
        // capture is listening.
        ASSERT_TRUE(capture.bind(QHostAddress(QStringLiteral("127.0.0.1")), 20388));
        DeviceCommands::SetUp();
    }

    QList<QByteArray> datagrams(int count)
    {
        // Waits up to 5 s for at least `count` datagrams. collect returns everything captured so
        // far, so the list grows across calls; after the third command it holds three payloads.
        testsupport::runUntil([&] { return capture.collect(0).size() >= count; }, 5s);
        QList<QByteArray> payloads;
        for (const auto &datagram : capture.collect(50))
            payloads.append(datagram.data);
        return payloads;
    }

    testsupport::UdpCapture capture;
};

TEST_F(PowerCommands, EachCommandReportsItsOwnOutcome)
{
    using Send = void (DeviceCommandsCubit::*)(DevicePtr);
    const struct
    {
        Send send;
        int code;
        const char *success;
        const char *error;
    } cases[] = {
        {&DeviceCommandsCubit::shutdownDevice, 0, "Shutdown command has been sent successfully",
         "An error occurred sending the shutdown command"},
        {&DeviceCommandsCubit::rebootDevice, 1, "Reboot command has been sent successfully",
         "An error occurred sending the reboot command"},
        {&DeviceCommandsCubit::sleepDevice, 2, "Sleep command has been sent successfully",
         "An error occurred sending the sleep command"},
        {&DeviceCommandsCubit::lockDevice, 3, "Lock command has been sent successfully",
         "An error occurred sending the lock command"},
    };
    // A running total, since the capture keeps datagrams from earlier cases.
    int sent = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.success);
        alerts.clear();
        states.clear();
        (cubit().*c.send)(device(QStringLiteral("127.0.0.1")));
        ASSERT_TRUE(alertsReach(1));
        ++sent;
        const QList<QByteArray> payloads = datagrams(sent);
        ASSERT_EQ(payloads.size(), sent);
        EXPECT_EQ(payloads.back(),
                  "{\"MacAddress\":\"AA:BB:CC:DD:EE:FF\",\"Command\":" + QByteArray::number(c.code) + "}");
        EXPECT_FALSE(alerts[0].error);
        EXPECT_EQ(alerts[0].message, QString::fromUtf8(c.success));
        EXPECT_EQ(states, (std::vector<std::string>{"ShutdownSuccess"}));
        alerts[0].onClose();
        EXPECT_EQ(states.back(), "Idle");

        alerts.clear();
        states.clear();
        (cubit().*c.send)(device(QStringLiteral("nas")));
        ASSERT_TRUE(alertsReach(1));
        EXPECT_TRUE(alerts[0].error);
        EXPECT_EQ(alerts[0].message, QString::fromUtf8(c.error));
        EXPECT_EQ(states, (std::vector<std::string>{"ShutdownError"}));
        alerts[0].onClose();
        EXPECT_EQ(states.back(), "Idle");
    }
    // The "nas" sends added nothing: still one datagram per command.
    EXPECT_EQ(datagrams(sent).size(), sent);
    // Power commands count no wakes.
    EXPECT_EQ(wakeCount(), 0);
}

// Folder commands always report success, even when every device fails.
TEST_F(PowerCommands, FolderCommandsReportSuccessWhateverFails)
{
    // All fail: still the success text, in the language the cubit was made with.
    waitForTask(cubit().lockDevices({device(QStringLiteral("nas")), device(QStringLiteral("pc-1"))}));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_FALSE(alerts[0].error);
    EXPECT_EQ(alerts[0].message, QStringLiteral("Lock command has been sent successfully"));
    EXPECT_EQ(states, (std::vector<std::string>{"ShutdownSuccess"}));

    // A new cubit made with German texts; its alert must match the German sleep success text, not
    // the English one.
    makeCubit(app::lookupAppLocalizations(QLocale(QLocale::German)));
    alerts.clear();
    waitForTask(cubit().sleepDevices(
        {device(QStringLiteral("127.0.0.1")), device(QStringLiteral("nas")), device(QStringLiteral("127.0.0.1"))}));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, app::lookupAppLocalizations(QLocale(QLocale::German)).sleepCommandSuccess());
    EXPECT_EQ(states, (std::vector<std::string>{"ShutdownSuccess"}));
    // The folder's report comes once every datagram is out.
    const QList<QByteArray> payloads = datagrams(2);
    ASSERT_EQ(payloads.size(), 2);
    EXPECT_EQ(payloads[0], "{\"MacAddress\":\"AA:BB:CC:DD:EE:FF\",\"Command\":2}");
}

// The host's own handlers behind the messenger: the magic packet really goes
// out (to loopback) and the device really gets pinged.
class WithTheHost : public DeviceCommands
{
protected:
    void SetUp() override
    {
        DeviceCommands::SetUp();
        // Registered after the fixture's own handlers on the same channel names, so requests reach
        // the host's handlers and the test log stays empty.
        MethodChannel(&hostEnd(), QStringLiteral("pelzu/wakeOnLan"))
            .setMethodCallHandler(&host::AppDelegate::handleWakeOnLanCall);
        MethodChannel(&hostEnd(), QStringLiteral("pelzu/ping"))
            .setMethodCallHandler(&host::AppDelegate::handlePingCall);
        // Bound without a port; the tests pass capture.port() to the device as its wake port.
        ASSERT_TRUE(capture.bind(QHostAddress(QStringLiteral("127.0.0.1"))));
    }

    testsupport::UdpCapture capture;
};

TEST_F(WithTheHost, AWakePutsTheMagicPacketOnTheWireAndTheDeviceComesUpAwake)
{
    const DevicePtr pc = device(QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.1"), capture.port());
    waitForTask(cubit().wakeUpDevice(pc));
    ASSERT_TRUE(alertsReach(1));
    EXPECT_EQ(alerts[0].message, QStringLiteral("Sent magic packet successfully"));
    EXPECT_EQ(states, (std::vector<std::string>{"WakeUpSuccess"}));

    const auto &datagrams = capture.collect();
    ASSERT_EQ(datagrams.size(), 1);
    // A magic packet is six 0xFF bytes followed by the MAC's six bytes repeated 16 times, 102
    // bytes in all.
    QByteArray expected(6, char(0xFF));
    for (int i = 0; i < 16; ++i)
        expected += QByteArray::fromHex("AABBCCDDEEFF");
    EXPECT_EQ(datagrams[0].data, expected);
    // The host's real ping of loopback is answered, so the device turns AWAKE; this can take up to
    // 10 s.
    ASSERT_TRUE(
        testsupport::runUntil([&] { return pc->awakeStatus().value().status == DeviceAwakeStatusEnum::AWAKE; }, 10s));
}

TEST_F(WithTheHost, AMacTheHostCannotReadEndsInTheWakeError)
{
    // Built with a MAC string the host cannot read; everything else matches the working wake
    // above.
    const DevicePtr pc = std::make_shared<app::Device>(
        QStringLiteral("PC"), QStringLiteral("127.0.0.1"), app::MacAddress(QStringLiteral("not-a-mac")), capture.port(),
        QHostAddress(QStringLiteral("127.0.0.1")), std::nullopt, std::nullopt,
        app::DeviceNetwork{app::NetworkService::devicePinger(network), resolver});
    waitForTask(cubit().wakeUpDevice(pc));
    ASSERT_TRUE(alertsReach(1));
    EXPECT_TRUE(alerts[0].error);
    EXPECT_EQ(alerts[0].message, QStringLiteral("An error occurred when trying to send magic packet"));
    EXPECT_EQ(states, (std::vector<std::string>{"WakeUpError"}));
    // No packet reaches the capture, even after waiting.
    EXPECT_TRUE(capture.collect(100).isEmpty());
    alerts[0].onClose();
    EXPECT_EQ(states.back(), "Idle");
    // Let its ping end before the messenger goes.
    ASSERT_TRUE(
        testsupport::runUntil([&] { return pc->awakeStatus().value().status != DeviceAwakeStatusEnum::PENDING; }, 10s));
}
