/*
 * Tests the widget intents layer three ways: an in-process IntentHandler reading a temporary
 * WidgetStore, the CborFrameScanner that finds where one CBOR item ends in a growing byte buffer,
 * and the extension executable run as a child process that reads archived requests on standard
 * input and writes CBOR answers on standard output. The fixtures share the store's database: tests
 * fill it with addDevice and may spoil it mid-test with makeUnreadable, and the child finds it
 * through an environment variable. In the process tests, start() must run before exchange().
 * Closing standard input ends the child with exit code 0, while bytes that are not CBOR or an
 * over-long request end it with exit code 1.
 */
#include "widget/intents/CborFrameScanner.h"
#include "widget/intents/IntentHandler.h"
#include "widget/intents/IntentsExtensionProtocol.h"

#include "../core/WidgetStore.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborStreamReader>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <limits>

using namespace widget::intents;
using platform::intents::IntentError;

namespace {

QList<std::pair<QString, QString>> itemsOf(const DeviceOptions &options)
{
    QList<std::pair<QString, QString>> items;
    for (const auto &item : options.allItems())
        items.append({item.identifier().value_or(QStringLiteral("<none>")), item.displayString()});
    return items;
}

// Overwrites the database with 4096 bytes of 'x' so it no longer opens as the store wrote it.
// ASSERT_TRUE in a void helper returns only from the helper, so the caller still goes on if the
// open fails.
void makeUnreadable(const widgettest::WidgetStore &store)
{
    QFile file(store.databasePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray(4096, 'x'));
    // The write-ahead log still holds the pages; it goes too.
    QFile::remove(store.databasePath() + QStringLiteral("-wal"));
    QFile::remove(store.databasePath() + QStringLiteral("-shm"));
}

// Each test gets a fresh store and handler. The tests expect the handler to see devices added to
// that store before the request.
class Handler : public ::testing::Test
{
protected:
    // Makes one request with a default intent and captures what the completion receives. errored
    // starts true, so a completion that never runs also fails the check. An absent collection
    // becomes an empty DeviceOptions, so callers compare against emptiness instead of touching an
    // empty optional.
    DeviceOptions ask()
    {
        std::optional<DeviceOptions> options;
        bool errored = true;
        int calls = 0;
        handler.provideDeviceOptionsCollectionForPelzuWidgetConfiguration(PelzuWidgetConfigurationIntent(),
                                                                          [&](auto collection, auto error) {
                                                                              ++calls;
                                                                              options = collection;
                                                                              errored = error.has_value();
                                                                          });
        // This is checked right after the provide call returns, so the completion must have run
        // synchronously, and exactly once.
        EXPECT_EQ(calls, 1);
        EXPECT_FALSE(errored);
        return options.value_or(DeviceOptions(QList<WidgetConfigurationDevice>()));
    }

    widgettest::WidgetStore store;
    IntentHandler handler;
};

// Device 17 is added before device 3, yet the expected list puts 3 first, so the order checked is
// not the order of addDevice calls. Identifiers are the ids written as decimal text.
TEST_F(Handler, OffersEveryDeviceByDecimalIdAndNameInStorageOrderInOneUntitledSection)
{
    store.addDevice(17, "NAS", "10.0.0.17", "AA:BB:CC:DD:EE:17", 9, "10.0.0.17");
    store.addDevice(3, "Desk", "10.0.0.3", "AA:BB:CC:DD:EE:03", 9, "10.0.0.3");
    const DeviceOptions options = ask();
    ASSERT_EQ(options.sections().size(), 1);
    EXPECT_FALSE(options.sections()[0].title);
    EXPECT_EQ(itemsOf(options), (QList<std::pair<QString, QString>>{{"3", "Desk"}, {"17", "NAS"}}));
    EXPECT_FALSE(options.allItems()[0].pronunciationHint());
}

// ask() itself checks that no error came back. So both the empty store and the spoiled one must
// answer with a single section holding no items, not with a failure.
TEST_F(Handler, EmptyOrUnreadableStoreGivesAnEmptyCollectionAndNoError)
{
    EXPECT_TRUE(ask().allItems().isEmpty());
    store.addDevice(1, "PC", "10.0.0.1", "AA:BB:CC:DD:EE:01", 9, "10.0.0.1");
    makeUnreadable(store);
    const DeviceOptions options = ask();
    EXPECT_EQ(options.sections().size(), 1);
    EXPECT_TRUE(options.allItems().isEmpty());
}

TEST(IntentTypes, ResponseCodesAndResolutionResults)
{
    using Code = PelzuWidgetConfigurationIntentResponseCode;
    // Raw values outside 0..6 give nullopt. The loop below checks that each of 0..6 maps to the
    // enumerator with the same raw value.
    for (qint64 raw : {7, -1, 100})
        EXPECT_FALSE(platform::intents::responseCodeFromRawValue<Code>(raw)) << raw;
    for (qint64 raw = 0; raw <= 6; ++raw)
        EXPECT_EQ(platform::intents::responseCodeFromRawValue<Code>(raw), std::optional<Code>(Code(raw)));
    EXPECT_EQ(PelzuWidgetConfigurationIntentResponse().code(), Code::unspecified);
    const PelzuWidgetConfigurationIntentResponse ready(Code::ready, std::nullopt);
    EXPECT_EQ(ready.code(), Code::ready);

    const WidgetConfigurationDevice desk(QStringLiteral("3"), QStringLiteral("Desk"));
    EXPECT_EQ(WidgetConfigurationDeviceResolutionResult::successWithResolvedWidgetConfigurationDevice(desk),
              WidgetConfigurationDeviceResolutionResult::successWithResolvedWidgetConfigurationDevice(desk));
    // An archive round trip must give back a device equal to the one archived.
    const auto archived = platform::intents::archivedData(desk);
    EXPECT_EQ(platform::intents::unarchivedObjectOfClass<WidgetConfigurationDevice>(archived), desk);
}

// Each case is followed by a second item, the integer 42, so the scanner has to stop at the case's
// own end rather than at the end of the input. needed() is the number of bytes the scanner knows
// the item takes so far. Once complete, it equals the item's size.
TEST(CborFrameScanner, FindsWhereEachItemEndsHoweverTheBytesArrive)
{
    QCborMap nested{{QStringLiteral("list"), QCborArray{1, -2, 2.5, QCborArray{}, QCborMap{}}},
                    {QStringLiteral("bytes"), QByteArray(300, 'b')}};
    const struct
    {
        const char *name;
        QByteArray item;
    } cases[] = {
        {"small integer", QCborValue(7).toCbor()},
        {"negative 64-bit integer", QCborValue(qint64(-1) << 40).toCbor()},
        {"double", QCborValue(0.1).toCbor()},
        {"text", QCborValue(QStringLiteral("Büro ☃")).toCbor()},
        {"long bytes", QCborValue(QByteArray(70000, 'x')).toCbor()},
        {"tagged", QCborValue(QCborKnownTags::DateTimeString, QStringLiteral("2026-01-01")).toCbor()},
        {"nested map", QCborValue(nested).toCbor()},
        {"a keyed archive", platform::intents::archivedData(OptionsRequest())},
        // Written in pieces: indefinite array, map and text, each closed by a break.
        {"indefinite containers", QByteArray::fromHex("9f01bf6161f5ff7f61616162ffff")},
        {"empty indefinite array", QByteArray::fromHex("9fff")},
    };
    const QByteArray next = QCborValue(42).toCbor();
    for (const auto &[name, item] : cases) {
        SCOPED_TRACE(name);
        // Guards the table itself: a case that Qt cannot parse would make the scanner checks
        // meaningless.
        QCborParserError error;
        QCborValue::fromCbor(item, &error);
        ASSERT_EQ(error.error, QCborError::NoError) << "the case itself is CBOR";
        const QByteArray input = item + next;
        // Whole, then one byte at a time: the same end, found once it has arrived.
        CborFrameScanner whole;
        EXPECT_EQ(whole.scan(input), CborFrameScanner::Result::complete);
        EXPECT_EQ(whole.needed(), item.size());
        CborFrameScanner piecewise;
        // Every prefix shorter than the item, starting with the empty one, must stay incomplete.
        // The scanner always gets the buffer from byte 0 and keeps its progress between calls.
        for (qsizetype received = 0; received < item.size(); ++received) {
            ASSERT_EQ(piecewise.scan(QByteArrayView(input).first(received)), CborFrameScanner::Result::incomplete)
                << received;
            // Never past the item's end, and behind what arrived by at most a cut header.
            ASSERT_LE(piecewise.needed(), item.size());
            // A CBOR head is at most 9 bytes, an initial byte plus an 8-byte argument. So at most
            // 8 bytes of an unfinished head can lie beyond needed().
            ASSERT_GE(piecewise.needed(), received - 8);
        }
        EXPECT_EQ(piecewise.scan(QByteArrayView(input).first(item.size())), CborFrameScanner::Result::complete);
        EXPECT_EQ(piecewise.needed(), item.size());
        // reset() is required before scanning a buffer that starts somewhere else. After it,
        // needed() is measured from the new start: here the 42 item alone.
        piecewise.reset();
        EXPECT_EQ(piecewise.scan(QByteArrayView(input).sliced(item.size())), CborFrameScanner::Result::complete);
        EXPECT_EQ(piecewise.needed(), next.size());
    }
}

// The first two checks show that a size announced in a head is counted at once: needed() jumps
// past 2^61 after the 9-byte head. An announced size beyond what qsizetype holds stays incomplete,
// with needed() saturated at the maximum rather than wrapped. Each string in the loop must be
// reported malformed on its own.
TEST(CborFrameScanner, KnowsAnnouncedSizesBeforeTheBytesAndRefusesWhatIsNoCbor)
{
    // A byte string of 2^62 bytes announced in its header: its size is known at once.
    CborFrameScanner huge;
    EXPECT_EQ(huge.scan(QByteArray::fromHex("5b4000000000000000")), CborFrameScanner::Result::incomplete);
    EXPECT_GT(huge.needed(), qsizetype(1) << 61);
    CborFrameScanner beyond;
    EXPECT_EQ(beyond.scan(QByteArray::fromHex("5bffffffffffffffff00")), CborFrameScanner::Result::incomplete);
    EXPECT_EQ(beyond.needed(), std::numeric_limits<qsizetype>::max());
    for (const char *hex : {"ff", "1c", "fe", "9f01fe", "df", "3f"}) {
        CborFrameScanner scanner;
        EXPECT_EQ(scanner.scan(QByteArray::fromHex(hex)), CborFrameScanner::Result::malformed) << hex;
    }
}

// PelzuWidgetIntents as the system runs it: requests on its standard input,
// answers on its standard output.
class Extension : public ::testing::Test
{
protected:
    // The store's container goes in through PELZU_APP_GROUP_DIR, so the child opens the database
    // the test fills. Callers wrap start() in ASSERT_NO_FATAL_FAILURE because the ASSERT here
    // returns only from start().
    void start()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PELZU_APP_GROUP_DIR"), store.container());
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(PELZU_WIDGET_INTENTS), {});
        ASSERT_TRUE(process.waitForStarted(10000));
    }

    // Kills a child still running so that a failed test does not leave it blocked on standard
    // input.
    ~Extension() override
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(10000);
        }
    }

    // The default operation is the one the extension serves. Other strings exercise its refusal.
    static QByteArray request(const QString &operation = QString::fromLatin1(OptionsRequest::provideOptionsCollection))
    {
        OptionsRequest request;
        request.operation = operation;
        return platform::intents::archivedData(request);
    }

    // Sends one request and reads its one answer.
    OptionsAnswer exchange(const QByteArray &bytes)
    {
        // The whole buffer is re-parsed from its start after each read until one CBOR value parses
        // without error. An empty buffer never parses, so the first pass always waits for output.
        // A value that parses but does not decode, or a timeout, is reported as a failure and
        // becomes a default IntentError, so the caller's checks still run.
        process.write(bytes);
        QByteArray received;
        while (true) {
            QCborStreamReader reader(received);
            const QCborValue value = QCborValue::fromCbor(reader);
            if (reader.lastError() == QCborError::NoError) {
                QString why;
                auto answer = decodeAnswer(value, &why);
                EXPECT_TRUE(answer) << why.toStdString();
                return answer.value_or(IntentError{});
            }
            if (!process.waitForReadyRead(10000)) {
                ADD_FAILURE() << "no answer; stderr: " << process.readAllStandardError().toStdString();
                return IntentError{};
            }
            received += process.readAllStandardOutput();
        }
    }

    // Any IntentError answer yields an empty list together with a failure, so a test expecting no
    // devices cannot pass on an error.
    static QList<std::pair<QString, QString>> items(const OptionsAnswer &answer)
    {
        const auto *options = std::get_if<DeviceOptions>(&answer);
        EXPECT_TRUE(options) << "an error came back";
        return options ? itemsOf(*options) : QList<std::pair<QString, QString>>();
    }

    widgettest::WidgetStore store;
    QProcess process;
};

// Device 5 sorts between 3 and 17 although it was added last. The device added after the first
// exchange is counted at the second, so each request reads the database afresh.
TEST_F(Extension, AnswersEachRequestFromTheDatabaseAsItIsThen)
{
    store.addDevice(3, "Desk", "10.0.0.3", "AA:BB:CC:DD:EE:03", 9, "10.0.0.3");
    store.addDevice(17, "NAS", "10.0.0.17", "AA:BB:CC:DD:EE:17", 9, "10.0.0.17");
    store.addDevice(5, "Büro ☃", "10.0.0.5", "AA:BB:CC:DD:EE:05", 9, "10.0.0.5");
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(items(exchange(request())),
              (QList<std::pair<QString, QString>>{{"3", "Desk"}, {"5", "Büro ☃"}, {"17", "NAS"}}));
    // A device added meanwhile is offered at the next request.
    store.addDevice(40, "New", "10.0.0.40", "AA:BB:CC:DD:EE:40", 9, "10.0.0.40");
    EXPECT_EQ(items(exchange(request())).size(), 4);
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitCode(), 0);
}

// The child keeps serving after its database is spoiled: the second request still gets an empty
// collection, and the exit is clean.
TEST_F(Extension, EmptyAndUnreadableDatabasesGiveEmptyCollections)
{
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_TRUE(items(exchange(request())).isEmpty());
    store.addDevice(1, "PC", "10.0.0.1", "AA:BB:CC:DD:EE:01", 9, "10.0.0.1");
    makeUnreadable(store);
    EXPECT_TRUE(items(exchange(request())).isEmpty());
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitCode(), 0);
}

TEST_F(Extension, RequestsItDoesNotServeAreAnsweredWithAnError)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const auto unknown = exchange(request(QStringLiteral("handle")));
    ASSERT_TRUE(std::holds_alternative<IntentError>(unknown));
    // Code 2 marks an operation that is not served, and code 1 marks a request that cannot be
    // used, as the next two cases show.
    EXPECT_EQ(std::get<IntentError>(unknown).code, 2);
    // An archive of another class is refused, and the next request still served.
    const auto wrongClass = exchange(platform::intents::archivedData(WidgetConfigurationDevice(std::nullopt, "x")));
    ASSERT_TRUE(std::holds_alternative<IntentError>(wrongClass));
    EXPECT_EQ(std::get<IntentError>(wrongClass).code, 1);
    EXPECT_TRUE(items(exchange(request())).isEmpty());
    // Bytes that are no CBOR end the session with an error.
    const auto garbage = exchange(QByteArray("\xff\xff\xff", 3));
    ASSERT_TRUE(std::holds_alternative<IntentError>(garbage));
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitCode(), 1);
}

TEST_F(Extension, ARequestAnnouncedTooLongIsRefusedBeforeItsBytesArrive)
{
    ASSERT_NO_FATAL_FAILURE(start());
    // A map whose first key announces 2 MiB: refused at its header, with no byte of it sent.
    const auto refused = exchange(QByteArray::fromHex("a15a00200000"));
    ASSERT_TRUE(std::holds_alternative<IntentError>(refused));
    EXPECT_EQ(std::get<IntentError>(refused).code, 1);
    // The child answers at the head and exits with 1 without waiting for the announced bytes.
    EXPECT_EQ(std::get<IntentError>(refused).description, QStringLiteral("request too long"));
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitCode(), 1);
}

// Sends the first third of the request, for example 30 bytes of a 90-byte archive, and then checks
// that no answer appears within 200 ms. The remaining bytes then complete the request, and a
// second whole request is served on the same session.
TEST_F(Extension, ARequestSentInPiecesIsAnsweredOnceWhole)
{
    store.addDevice(3, "Desk", "10.0.0.3", "AA:BB:CC:DD:EE:03", 9, "10.0.0.3");
    ASSERT_NO_FATAL_FAILURE(start());
    const QByteArray bytes = request();
    const qsizetype part = bytes.size() / 3;
    process.write(bytes.first(part));
    ASSERT_TRUE(process.waitForBytesWritten(10000));
    EXPECT_FALSE(process.waitForReadyRead(200)) << "answered before the request was whole";
    EXPECT_EQ(items(exchange(bytes.sliced(part))), (QList<std::pair<QString, QString>>{{"3", "Desk"}}));
    EXPECT_EQ(items(exchange(request())), (QList<std::pair<QString, QString>>{{"3", "Desk"}}));
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitCode(), 0);
}

} // namespace
