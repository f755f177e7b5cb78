/*
 * Checks the menu cubit's device export and import against a test database, a fake file picker and
 * recording permission, widget-reload and analytics services. After each run the tests inspect the
 * stored rows, the device cubit's list, the alerts, the menu states and the analytics events. The
 * fixture builds one alert cubit, one device cubit and the menu cubit over shared test stores, and
 * collects every alert and menu state in order. Imports go through importFile, which writes the
 * bytes to a temporary file, points the picker at it and waits for importDevices, while a scripted
 * dialog answers the overwrite question.
 */
#include "cubit/alert_cubit/alert_cubit.h"
#include "cubit/device_cubit/device_cubit.h"
#include "cubit/menu_cubit/menu_cubit.h"
#include "lang/app-localizations.h"
#include "platform/plugins/file_picker/FilePicker.h"
#include "platform/plugins/storage_permission/StoragePermission.h"
#include "platform/plugins/widget_reload/WidgetReload.h"
#include "services/file.service.h"
#include "services/watch.service.h"
#include "support/FakeFilePicker.h"
#include "support/RecordingAnalytics.h"
#include "support/RecordingHaptics.h"
#include "support/RecordingStoragePermission.h"
#include "support/RecordingWidgetReload.h"
#include "support/TestStores.h"
#include "support/WaitForTask.h"

#include <QCoro/QCoroTimer>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

using app::AlertState;
using app::ErrorAlertState;
using app::GeneralAlertState;
using app::MenuState;
using app::OverwriteExistingOptions;
using platform::bloc::StatePtr;
using testsupport::waitForTask;
using Rows = std::vector<std::string>;

namespace {

// Exports begin with this line, and an empty list exports it alone with no trailing line break;
// each device row follows it prefixed by "\r\n".
const QByteArray header = QByteArrayLiteral("Name,IpAddress,MacAddress,Port,PingAddress");

// Answers the overwrite question as the test says, from the event loop.
class ScriptedDialog final : public app::OverwriteExistingDevicesDialog
{
public:
    // A nullopt reply stands for a dismissed dialog; YES and NO are the two answers the cubit acts
    // on.
    explicit ScriptedDialog(std::optional<OverwriteExistingOptions> reply)
        : answer(reply)
    {
    }

    // The zero-length sleep suspends the coroutine and resumes it from the event loop, so the
    // cubit's await on the answer crosses a real suspension rather than completing synchronously.
    QCoro::Task<std::optional<OverwriteExistingOptions>> ask() override
    {
        // Counted before suspending, so tests can tell whether the question was put at all: it
        // stays 0 when the device list is empty or the file is rejected before asking.
        ++asked;
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        co_return answer;
    }

    std::optional<OverwriteExistingOptions> answer;
    int asked = 0;
};

class MenuCubitTest : public ::testing::Test
{
protected:
    // Both listeners are owned by `context` and append every published state in order; tests index
    // these lists directly, so a case that reuses the fixture clears them first to reset the
    // positions.
    MenuCubitTest()
    {
        alertCubit.listen(&context, [this](const StatePtr<AlertState> &state) { alerts.append(state); });
        menu.listen(&context, [this](const StatePtr<MenuState> &state) { menuStates.append(state); });
    }

    // Writes straight into the table without going through the cubits; an omitted groupId is
    // stored as a null value and dumps as NULL.
    void storeDevice(const QString &name, const QString &ipAddress, const QString &macAddress, int port,
                     const QString &pingAddress, app::sqlite::Value groupId = {})
    {
        stores.db().execute(QStringLiteral("INSERT INTO devices (name, ipAddress, macAddress, port, pingAddress, "
                                           "groupId) VALUES (?, ?, ?, ?, ?, ?)"),
                            {name, ipAddress, macAddress, qint64(port), pingAddress, groupId});
    }

    // Old A has no group and Old B has group 4, so an import that keeps or drops groups shows in
    // the dump. The reload makes the device cubit's list match the table, which deviceNames is
    // compared against.
    void storeTwoDevices()
    {
        storeDevice(QStringLiteral("Old A"), QStringLiteral("10.0.0.1"), QStringLiteral("AA:BB:CC:DD:EE:01"), 9,
                    QStringLiteral("10.0.0.1"));
        storeDevice(QStringLiteral("Old B"), QStringLiteral("10.0.0.2"), QStringLiteral("AA:BB:CC:DD:EE:02"), 9,
                    QStringLiteral("10.0.0.2"), qint64(4));
        waitForTask(deviceCubit.loadDevices());
    }

    Rows storedDevices()
    {
        return stores.dump(QStringLiteral("SELECT name, ipAddress, macAddress, port, pingAddress, "
                                          "groupId FROM devices ORDER BY id"));
    }

    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        // Files go into the per-fixture temporary folder, so nothing outlives the test.
        const QString path = QDir(folder.path()).filePath(name);
        QFile file(path);
        // An open failure or a short write records a non-fatal failure, but the path is still
        // returned so the test runs on and shows what the cubit did.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            ADD_FAILURE() << "cannot write " << path.toStdString();
        return path;
    }

    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        // A file that cannot be opened reads as "<missing>", so a failed export cannot match an
        // expected header or an empty result.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Every call reuses import.csv and overwrites the previous bytes. The 10-second default bound
    // covers ordinary files; the size-limit test passes a longer one.
    void importFile(const QByteArray &bytes, std::shared_ptr<ScriptedDialog> dialog,
                    std::chrono::milliseconds bound = std::chrono::seconds(10))
    {
        picker->pickPath = writeFile(QStringLiteral("import.csv"), bytes);
        waitForTask(menu.importDevices(std::move(dialog)), bound);
    }

    QStringList deviceNames() const
    {
        QStringList names;
        // Names come from the device cubit's state, not the table, so they show whether the cubit
        // reloaded after an import.
        for (const app::DevicePtr &device : deviceCubit.state().devices)
            names.append(device->name());
        return names;
    }

    testsupport::TestStores stores;
    QTemporaryDir folder;
    // Tests set pickPath and savePath to script the picker, and read back picks and saves to see
    // what it was asked.
    std::shared_ptr<testsupport::FakeFilePicker> picker = std::make_shared<testsupport::FakeFilePicker>();
    // Counts permission requests; an export is expected to ask exactly once.
    std::shared_ptr<testsupport::RecordingStoragePermission> permission =
        std::make_shared<testsupport::RecordingStoragePermission>();
    // Counts widget reloads, which happen only when the device list changed.
    std::shared_ptr<testsupport::RecordingWidgetReload> widgetReload =
        std::make_shared<testsupport::RecordingWidgetReload>();
    // Records each event with its name and parameters in order; tests clear it between cases.
    std::shared_ptr<testsupport::RecordingAnalytics> analytics = std::make_shared<testsupport::RecordingAnalytics>();
    // Not English, so the alerts show that the cubit's own texts are used.
    const app::AppLocalizations &texts = app::lookupAppLocalizations(QLocale(QLocale::German));
    // Shared by the menu cubit and the listener, so every alert the menu raises lands in `alerts`.
    app::AlertCubit alertCubit;
    // No host on the other end: the watch sync after an import goes nowhere.
    app::DeviceCubit deviceCubit{app::DeviceState{},
                                 {stores.devices, std::make_shared<app::WatchService>(nullptr), widgetReload,
                                  std::make_shared<testsupport::RecordingHaptics>()}};
    // The menu's services, with the file service showing `filePicker`.
    app::MenuCubit::Services menuServices(std::shared_ptr<platform::plugins::FilePicker> filePicker)
    {
        // The picker is passed in so one test can build a menu with no picker at all through the
        // same services.
        return {std::make_shared<app::FileService>(std::move(filePicker), nullptr), stores.deviceImport, permission,
                analytics};
    }
    // Members are initialised in declaration order, so texts, alertCubit, deviceCubit and picker
    // all exist before the menu that refers to them is built.
    app::MenuCubit menu{texts, alertCubit, deviceCubit, menuServices(picker)};
    QObject context;
    QList<StatePtr<AlertState>> alerts;
    QList<StatePtr<MenuState>> menuStates;
};

TEST_F(MenuCubitTest, ExportedDevicesImportBackUnchangedWithoutFolders)
{
    // The names, addresses and MAC strings cover the cases CSV must quote or pass through: a
    // comma, embedded quotes, leading spaces, a host name and a MAC that is not in colon form.
    storeDevice(QStringLiteral("Desk, upstairs"), QStringLiteral("192.168.1.255"), QStringLiteral("AA:BB:CC:DD:EE:FF"),
                9, QStringLiteral("192.168.1.20"), qint64(3));
    storeDevice(QStringLiteral("The \"big\" one"), QStringLiteral("nas.local"), QStringLiteral("aa-bb-cc-dd-ee-01"), 7,
                QStringLiteral("10.0.0.2"));
    storeDevice(QStringLiteral("  leading spaces"), QStringLiteral("10.0.0.255"), QStringLiteral("not checked"), 65535,
                QStringLiteral("fe80::1"));
    waitForTask(deviceCubit.loadDevices());
    menu.setIsOpen(true);

    const QString exported = QDir(folder.path()).filePath(QStringLiteral("export.csv"));
    picker->savePath = exported;
    waitForTask(menu.exportDevices());

    // Rows are separated by CRLF with none after the last. Fields holding a comma or leading
    // spaces are quoted, and inner quotes are doubled, e.g. The "big" one becomes "The ""big""
    // one".
    EXPECT_EQ(readFile(exported), header + "\r\n\"Desk, upstairs\",192.168.1.255,AA:BB:CC:DD:EE:FF,9,192.168.1.20"
                                           "\r\n\"The \"\"big\"\" one\",nas.local,aa-bb-cc-dd-ee-01,7,10.0.0.2"
                                           "\r\n\"  leading spaces\",10.0.0.255,not checked,65535,fe80::1");
    ASSERT_EQ(picker->saves.size(), 1);
    EXPECT_EQ(picker->saves[0].suggestedName, QStringLiteral("device-configurations.csv"));
    EXPECT_EQ(picker->saves[0].allowedExtensions, QStringList{QStringLiteral("csv")});
    EXPECT_EQ(permission->requests, 1);
    EXPECT_EQ(analytics->eventNames(),
              (QStringList{"export_devices_tapped", "export_devices", "export_devices_success"}));
    EXPECT_EQ(analytics->events[1].parameters, (QJsonObject{{"count", 3}}));
    ASSERT_EQ(alerts.size(), 1);
    ASSERT_TRUE(alerts[0].is<GeneralAlertState>());
    EXPECT_EQ(alerts[0]->message, texts.exportSuccess());
    // Without this the equality above could pass on an untranslated string; the German text must
    // differ from the English one.
    EXPECT_NE(texts.exportSuccess(), QStringLiteral("File has been successfully exported"));
    ASSERT_TRUE(menu.state().is<app::ExportDevicesSuccessful>());
    EXPECT_TRUE(menu.state()->isOpen);

    // Closing the alert returns the menu to idle, still open.
    alerts[0]->onClose();
    // Closing publishes a second alert state that carries no message.
    ASSERT_EQ(alerts.size(), 2);
    EXPECT_FALSE(alerts[1]->message.has_value());
    ASSERT_TRUE(menu.state().is<app::MenuIdleState>());
    EXPECT_TRUE(menu.state()->isOpen);

    // Read the file back into an empty list: no question, no folders.
    stores.db().execute(QStringLiteral("DELETE FROM devices"));
    waitForTask(deviceCubit.loadDevices());
    analytics->events.clear();
    const auto dialog = std::make_shared<ScriptedDialog>(OverwriteExistingOptions::YES);
    picker->pickPath = exported;
    waitForTask(menu.importDevices(dialog));

    EXPECT_EQ(picker->picks, QList<QStringList>{QStringList{QStringLiteral("csv")}});
    EXPECT_EQ(dialog->asked, 0);
    // Group ids 3 and NULL both come back as NULL: the CSV has no group column, so folders are not
    // restored.
    EXPECT_EQ(storedDevices(), (Rows{"'Desk, upstairs'|'192.168.1.255'|'AA:BB:CC:DD:EE:FF'|9|'192.168.1.20'|NULL",
                                     "'The \"big\" one'|'nas.local'|'aa-bb-cc-dd-ee-01'|7|'10.0.0.2'|NULL",
                                     "'  leading spaces'|'10.0.0.255'|'not checked'|65535|'fe80::1'|NULL"}));
    EXPECT_EQ(deviceNames(), (QStringList{"Desk, upstairs", "The \"big\" one", "  leading spaces"}));
    // At least one reload is required; more than one is allowed.
    EXPECT_GE(widgetReload->reloads, 1);
    EXPECT_EQ(analytics->eventNames(),
              (QStringList{"import_devices_tapped", "import_devices", "import_devices_success"}));
    EXPECT_EQ(analytics->events[1].parameters, (QJsonObject{{"count", 3}}));
    ASSERT_EQ(alerts.size(), 3);
    ASSERT_TRUE(alerts[2].is<GeneralAlertState>());
    EXPECT_EQ(alerts[2]->message, texts.importSuccess());
    ASSERT_TRUE(menu.state().is<app::ImportDevicesSuccessful>());
    // A successful import closes the menu, while a successful export leaves it open.
    EXPECT_FALSE(menu.state()->isOpen);
}

TEST_F(MenuCubitTest, AnEmptyListExportsTheHeaderAloneWhichImportsNothingSuccessfully)
{
    const QString exported = QDir(folder.path()).filePath(QStringLiteral("empty.csv"));
    picker->savePath = exported;
    waitForTask(menu.exportDevices());
    // Zero devices export the header alone, with no line break after it.
    EXPECT_EQ(readFile(exported), header);
    EXPECT_EQ(analytics->events[1].parameters, (QJsonObject{{"count", 0}}));

    picker->pickPath = exported;
    waitForTask(menu.importDevices(std::make_shared<ScriptedDialog>(std::nullopt)));
    EXPECT_TRUE(storedDevices().empty());
    // Index 0 is the export's success alert, index 1 the import's.
    ASSERT_EQ(alerts.size(), 2);
    EXPECT_TRUE(alerts[1].is<GeneralAlertState>());
    EXPECT_EQ(alerts[1]->message, texts.importSuccess());
    EXPECT_TRUE(menu.state().is<app::ImportDevicesSuccessful>());
    EXPECT_EQ(analytics->events.last().name, QStringLiteral("import_devices_success"));
}

TEST_F(MenuCubitTest, AFileThatCannotBeReadOrHasABadRowStoresAndShowsNothing)
{
    storeTwoDevices();
    const Rows before = storedDevices();
    // Every bad file carries this valid row before its bad one, so an unchanged table shows the
    // whole file was refused rather than read up to the error.
    const QByteArray good = "\r\nNew,10.0.0.9,AA:BB:CC:DD:EE:09,9,10.0.0.9";
    const struct
    {
        const char *what;
        QByteArray bytes;
    } files[] = {
        {"port that is no number", header + good + "\r\nBad,10.0.0.8,AA:BB:CC:DD:EE:08,nine,10.0.0.8"},
        {"port out of range", header + good + "\r\nBad,10.0.0.8,AA:BB:CC:DD:EE:08,65536,10.0.0.8"},
        {"empty fifth field", header + good + "\r\nBad,10.0.0.8,AA:BB:CC:DD:EE:08,9,"},
        {"four fields", header + good + "\r\nBad,10.0.0.8,AA:BB:CC:DD:EE:08,9"},
        {"ping address that is a host name", header + good + "\r\nBad,10.0.0.8,AA:BB:CC:DD:EE:08,9,nas.local"},
        {"not UTF-8", header + good + "\r\nB\xff\xfe,10.0.0.8,AA:BB:CC:DD:EE:08,9,10.0.0.8"},
    };
    // Only the tapped event is logged, so each file is refused before the "import_devices" event,
    // with no dialog, alert or menu state.
    for (const auto &file : files) {
        SCOPED_TRACE(file.what);
        analytics->events.clear();
        const auto dialog = std::make_shared<ScriptedDialog>(OverwriteExistingOptions::YES);
        importFile(file.bytes, dialog);
        EXPECT_EQ(dialog->asked, 0);
        EXPECT_EQ(storedDevices(), before);
        EXPECT_EQ(analytics->eventNames(), QStringList{"import_devices_tapped"});
    }

    // A cancelled pick, and a picked file that is gone by the time it is read.
    picker->pickPath.reset();
    waitForTask(menu.importDevices(std::make_shared<ScriptedDialog>(OverwriteExistingOptions::YES)));
    // This file is never written, so the picked path does not exist when it is read.
    picker->pickPath = QDir(folder.path()).filePath(QStringLiteral("gone.csv"));
    waitForTask(menu.importDevices(std::make_shared<ScriptedDialog>(OverwriteExistingOptions::YES)));

    EXPECT_EQ(storedDevices(), before);
    EXPECT_TRUE(alerts.isEmpty());
    EXPECT_TRUE(menuStates.isEmpty());
    EXPECT_EQ(widgetReload->reloads, 0);
}

TEST_F(MenuCubitTest, ExistingDevicesAreReplacedKeptOrLeftAloneAsTheAnswerSays)
{
    // The second row duplicates Old A exactly, so the append case shows that duplicates are not
    // filtered.
    const QByteArray file = header + "\r\nNew 1,10.0.0.9,AA:BB:CC:DD:EE:09,9,10.0.0.9"
                                     "\r\nOld A,10.0.0.1,AA:BB:CC:DD:EE:01,9,10.0.0.1";
    const Rows oldRows = {"'Old A'|'10.0.0.1'|'AA:BB:CC:DD:EE:01'|9|'10.0.0.1'|NULL",
                          "'Old B'|'10.0.0.2'|'AA:BB:CC:DD:EE:02'|9|'10.0.0.2'|4"};
    const Rows newRows = {"'New 1'|'10.0.0.9'|'AA:BB:CC:DD:EE:09'|9|'10.0.0.9'|NULL",
                          "'Old A'|'10.0.0.1'|'AA:BB:CC:DD:EE:01'|9|'10.0.0.1'|NULL"};
    const struct
    {
        const char *what;
        std::optional<OverwriteExistingOptions> answer;
        Rows stored;
        QStringList events;
    } cases[] = {
        {"yes replaces",
         OverwriteExistingOptions::YES,
         newRows,
         {"import_devices_tapped", "import_devices", "import_devices_overwrite_existing", "import_devices_success"}},
        {"no appends, duplicates included",
         OverwriteExistingOptions::NO,
         {oldRows[0], oldRows[1], newRows[0], newRows[1]},
         {"import_devices_tapped", "import_devices", "import_devices_overwrite_existing", "import_devices_success"}},
        {"dismissed changes nothing", std::nullopt, oldRows, {"import_devices_tapped", "import_devices"}},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.what);
        // Each case starts from the same two old devices and empty recordings.
        stores.db().execute(QStringLiteral("DELETE FROM devices"));
        storeTwoDevices();
        analytics->events.clear();
        alerts.clear();
        menuStates.clear();

        const auto dialog = std::make_shared<ScriptedDialog>(test.answer);
        importFile(file, dialog);

        // The list is not empty, so every answer, including a dismissal, follows exactly one
        // question.
        EXPECT_EQ(dialog->asked, 1);
        EXPECT_EQ(storedDevices(), test.stored);
        EXPECT_EQ(analytics->eventNames(), test.events);
        // A dismissal logs only the tapped and start events and changes neither the table nor the
        // device list.
        if (!test.answer) {
            EXPECT_TRUE(alerts.isEmpty());
            EXPECT_TRUE(menuStates.isEmpty());
            EXPECT_EQ(deviceNames(), (QStringList{"Old A", "Old B"}));
            continue;
        }
        const bool overwrite = *test.answer == OverwriteExistingOptions::YES;
        // The overwrite parameter is the string "true" or "false", not a JSON boolean.
        EXPECT_EQ(analytics->events[2].parameters,
                  (QJsonObject{{"overwrite", overwrite ? QStringLiteral("true") : QStringLiteral("false")}}));
        ASSERT_EQ(alerts.size(), 1);
        EXPECT_TRUE(alerts[0].is<GeneralAlertState>());
        EXPECT_TRUE(menu.state().is<app::ImportDevicesSuccessful>());
        // YES leaves 2 devices and NO leaves 4, the same counts as the stored rows.
        EXPECT_EQ(deviceNames().size(), qsizetype(test.stored.size()));
    }
}

TEST_F(MenuCubitTest, AStoreFailureWhileImportingKeepsTheDevicesThatWereThere)
{
    // The second imported row is refused by the database itself, after the
    // overwrite has already deleted the old rows and inserted the first one.
    stores.db().execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON devices WHEN NEW.name = 'Refused' "
                                       "BEGIN SELECT RAISE(ABORT, 'insert refused'); END"));
    // The first row goes in before the trigger refuses the second, so an unchanged table proves
    // the whole import was undone.
    const QByteArray file = header + "\r\nNew 1,10.0.0.9,AA:BB:CC:DD:EE:09,9,10.0.0.9"
                                     "\r\nRefused,10.0.0.8,AA:BB:CC:DD:EE:08,9,10.0.0.8";
    storeTwoDevices();
    const Rows before = storedDevices();
    // Opened so the error path can be seen to keep the menu open.
    menu.setIsOpen(true);

    // With NO, New 1 would otherwise remain appended; with YES, the old rows would otherwise stay
    // deleted.
    for (const auto answer : {OverwriteExistingOptions::YES, OverwriteExistingOptions::NO}) {
        SCOPED_TRACE(answer == OverwriteExistingOptions::YES ? "overwrite" : "append");
        analytics->events.clear();
        alerts.clear();
        importFile(file, std::make_shared<ScriptedDialog>(answer));

        EXPECT_EQ(storedDevices(), before);
        EXPECT_EQ(deviceNames(), (QStringList{"Old A", "Old B"}));
        ASSERT_EQ(alerts.size(), 1);
        ASSERT_TRUE(alerts[0].is<ErrorAlertState>());
        EXPECT_EQ(alerts[0]->message, texts.importError());
        ASSERT_TRUE(menu.state().is<app::ImportDevicesError>());
        EXPECT_TRUE(menu.state()->isOpen);
        ASSERT_FALSE(analytics->events.isEmpty());
        EXPECT_EQ(analytics->events.last().name, QStringLiteral("import_devices_error"));
        // The analytics error carries the database's own message.
        EXPECT_TRUE(analytics->events.last().parameters.value("error").toString().contains("insert refused"));

        // Closing the error alert returns the menu to idle without closing it.
        alerts[0]->onClose();
        EXPECT_TRUE(menu.state().is<app::MenuIdleState>());
        EXPECT_TRUE(menu.state()->isOpen);
    }
    // No reload happens because the list never changed.
    EXPECT_EQ(widgetReload->reloads, 0);
}

TEST_F(MenuCubitTest, AnOverwriteNeverHandsAnOldIdToAnotherDevice)
{
    // A deep link, the widget or a control may still name the old ids.
    storeTwoDevices();
    // Selects Old B, the device with id 2.
    deviceCubit.selectDevice(deviceCubit.state().devices.at(1));
    ASSERT_EQ(stores.dump(QStringLiteral("SELECT id FROM devices ORDER BY id")), (Rows{"1", "2"}));

    importFile(header + "\r\nNew 1,10.0.0.9,AA:BB:CC:DD:EE:09,9,10.0.0.9"
                        "\r\nNew 2,10.0.0.8,AA:BB:CC:DD:EE:08,9,10.0.0.8",
               std::make_shared<ScriptedDialog>(OverwriteExistingOptions::YES));

    // A fresh table numbers the old rows 1 and 2, and the new rows get 3 and 4, so no id is handed
    // out again.
    EXPECT_EQ(stores.dump(QStringLiteral("SELECT id, name FROM devices ORDER BY id")),
              (Rows{"3|'New 1'", "4|'New 2'"}));
    EXPECT_EQ(deviceNames(), (QStringList{"New 1", "New 2"}));
    // The replaced list's selection is gone: the first imported device is selected.
    ASSERT_TRUE(deviceCubit.state().selectedDevice);
    EXPECT_EQ(deviceCubit.state().selectedDevice->name(), QStringLiteral("New 1"));
}

// Opens a FIFO for writing once a reader waits on it, writes `bytes` and closes
// it; gives up when no reader comes within the time given.
class FifoWriter
{
public:
    // `_stop` is declared before `_thread`, so it is initialised before the thread starts reading
    // it. The thread holds `this` only to read `_stop`, and the destructor joins before the object
    // goes away.
    FifoWriter(const QString &path, QByteArray bytes)
        : _thread([path = QFile::encodeName(path), bytes = std::move(bytes), this] {
            // A reader that opens and leaves must not end the test with SIGPIPE.
            sigset_t pipeSignal;
            sigemptyset(&pipeSignal);
            sigaddset(&pipeSignal, SIGPIPE);
            // The mask applies to this thread only, so a write after the reader has closed fails
            // with EPIPE instead of raising SIGPIPE for the process.
            pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
            // The writer polls for at most 2 seconds, sleeping 20 ms between tries.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            while (!_stop && std::chrono::steady_clock::now() < deadline) {
                // With O_NONBLOCK, opening a FIFO for writing fails while no reader has it open,
                // so the loop polls until one does.
                const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    // Written once; a short or failed write is ignored.
                    [[maybe_unused]] const ssize_t written = ::write(fd, bytes.constData(), bytes.size());
                    ::close(fd);
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        })
    {
    }
    // Stops the polling and waits for the thread, which takes at most one more 20 ms sleep when no
    // reader came.
    ~FifoWriter()
    {
        _stop = true;
        _thread.join();
    }

private:
    std::atomic<bool> _stop{false};
    std::thread _thread;
};

TEST_F(MenuCubitTest, OnlyARegularFileOfAtMost16MiBIsRead)
{
    storeTwoDevices();
    const Rows before = storedDevices();
    const QByteArray good = header + "\r\nNew,10.0.0.9,AA:BB:CC:DD:EE:09,9,10.0.0.9";
    // Filled up with a sixth field, which is read and ignored.
    const auto padded = [&good](qint64 size) { return good + ',' + QByteArray(size - good.size() - 1, 'x'); };

    // 16 MiB is 16,777,216 bytes.
    EXPECT_EQ(app::FileService::maximumFileSize, 16 * 1024 * 1024);
    // At the limit a file is read as any other. Decoding 16 MiB takes seconds in a
    // sanitizer build and several times that on a loaded machine, hence the bound.
    importFile(padded(app::FileService::maximumFileSize),
               std::make_shared<ScriptedDialog>(OverwriteExistingOptions::NO), std::chrono::minutes(2));
    // NO appends, so the padded file adds New after the two old devices.
    EXPECT_EQ(deviceNames(), (QStringList{"Old A", "Old B", "New"}));
    // Removes New and reloads so the later cases compare against the two old devices.
    stores.db().execute(QStringLiteral("DELETE FROM devices WHERE name = 'New'"));
    waitForTask(deviceCubit.loadDevices());
    alerts.clear();
    menuStates.clear();

    const QString fifo = QDir(folder.path()).filePath(QStringLiteral("fifo.csv"));
    // Only the owner may read or write the FIFO.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zeroes = QDir(folder.path()).filePath(QStringLiteral("zero.csv"));
    // On Unix this creates a symbolic link, so the picked path has a .csv name but leads to a
    // device that never ends.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zeroes));
    const struct
    {
        const char *what;
        std::function<QString()> pick;
    } cases[] = {
        {"one byte too large",
         [&] { return writeFile(QStringLiteral("large.csv"), padded(app::FileService::maximumFileSize + 1)); }},
        {"a FIFO a writer fills", [&] { return fifo; }},
        {"a link to /dev/zero", [&] { return zeroes; }},
        {"a folder", [&] { return folder.path(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        analytics->events.clear();
        // The large file is written here, before the writer starts.
        picker->pickPath = c.pick();
        // Only the FIFO case has a reader for it to write to, and only before the fix.
        FifoWriter writer(fifo, good);
        waitForTask(menu.importDevices(std::make_shared<ScriptedDialog>(OverwriteExistingOptions::NO)));

        // None of the four is read: the table stays unchanged and only the tapped event is logged.
        EXPECT_EQ(storedDevices(), before);
        EXPECT_EQ(analytics->eventNames(), QStringList{"import_devices_tapped"});
    }
    EXPECT_TRUE(alerts.isEmpty());
    EXPECT_TRUE(menuStates.isEmpty());
}

TEST_F(MenuCubitTest, AFailedExportShowsTheErrorAndACancelledOneNothing)
{
    storeTwoDevices();
    // A reset save path stands for a cancelled save dialog.
    picker->savePath.reset();
    waitForTask(menu.exportDevices());
    EXPECT_TRUE(alerts.isEmpty());
    EXPECT_TRUE(menuStates.isEmpty());
    // A cancel ends after the start event, with no success or error event.
    EXPECT_EQ(analytics->eventNames(), (QStringList{"export_devices_tapped", "export_devices"}));

    analytics->events.clear();
    picker->saveError = QStringLiteral("disk full");
    waitForTask(menu.exportDevices());
    ASSERT_EQ(alerts.size(), 1);
    ASSERT_TRUE(alerts[0].is<ErrorAlertState>());
    EXPECT_EQ(alerts[0]->message, texts.exportError());
    ASSERT_TRUE(menu.state().is<app::ExportDevicesError>());
    // The menu was never opened in this fixture, and the error leaves it closed.
    EXPECT_FALSE(menu.state()->isOpen);
    ASSERT_EQ(analytics->eventNames(),
              (QStringList{"export_devices_tapped", "export_devices", "export_devices_error"}));
    EXPECT_EQ(analytics->events[2].parameters, (QJsonObject{{"error", "disk full"}}));

    // Without a picker installed the export fails the same way.
    app::MenuCubit withoutPicker{texts, alertCubit, deviceCubit, menuServices(nullptr)};
    withoutPicker.setIsOpen(true);
    waitForTask(withoutPicker.exportDevices());
    ASSERT_EQ(alerts.size(), 2);
    EXPECT_TRUE(alerts[1].is<ErrorAlertState>());
    EXPECT_TRUE(withoutPicker.state().is<app::ExportDevicesError>());
    // Opened first, it stays open after the error.
    EXPECT_TRUE(withoutPicker.state()->isOpen);
}

TEST_F(MenuCubitTest, SetIsOpenPublishesIdleStates)
{
    menu.setIsOpen(true);
    // The repeated call with the same value still publishes a second state.
    menu.setIsOpen(true);
    menu.setIsOpen(false);
    ASSERT_EQ(menuStates.size(), 3);
    EXPECT_TRUE(menuStates[0].is<app::MenuIdleState>() && menuStates[0]->isOpen);
    EXPECT_TRUE(menuStates[1]->isOpen);
    EXPECT_NE(menuStates[0], menuStates[1]);
    EXPECT_FALSE(menuStates[2]->isOpen);
}

} // namespace
