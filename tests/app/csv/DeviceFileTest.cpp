/*
 * Tests FileService's device file: encodeDevices writes a header and one CSV row per CsvDeviceRow,
 * and decodeDevices reads bytes back into rows or returns a DeviceFileError naming the row that
 * failed. decodeOk unwraps that variant and turns an error into a test failure. The tests cover
 * round trips, the separators, sep= line and byte order mark that reading accepts, header-only
 * files, field checks where one bad row fails the whole file, text that is not UTF-8, and texts
 * built to look like separators or quotes.
 */
#include "services/file.service.h"

#include <gtest/gtest.h>

using app::CsvDeviceRow;
using app::DeviceFileError;
using app::FileService;

namespace {

// The header the encoder writes as its first row. The decoder skips the first row whatever it
// holds.
const QByteArray header = QByteArrayLiteral("Name,IpAddress,MacAddress,Port,PingAddress");

CsvDeviceRow officePc()
{
    // Field order follows the header: name, wake address, MAC text, port, and the ping address as
    // a QHostAddress.
    return {QStringLiteral("Office PC"), QStringLiteral("192.168.1.255"), QStringLiteral("AA:BB:CC:DD:EE:FF"), 9,
            QHostAddress(QStringLiteral("192.168.1.20"))};
}

QList<CsvDeviceRow> decodeOk(const QByteArray &bytes)
{
    const auto result = FileService::decodeDevices(bytes);
    // On error, reports the row and reason and returns an empty list, so the caller's comparison
    // fails as well.
    if (const auto *error = std::get_if<DeviceFileError>(&result)) {
        ADD_FAILURE() << "row " << error->row << ": " << error->reason.toStdString();
        return {};
    }
    return std::get<QList<CsvDeviceRow>>(result);
}

} // namespace

TEST(DeviceFile, WritesHeaderAndRowsWithoutTrailingLineEnd)
{
    // No devices gives the header alone, with no line end after it.
    EXPECT_EQ(FileService::encodeDevices({}), header);
    EXPECT_EQ(FileService::encodeDevices({officePc()}),
              header + "\r\nOffice PC,192.168.1.255,AA:BB:CC:DD:EE:FF,9,192.168.1.20");
}

TEST(DeviceFile, RoundTripsDevicesInOrder)
{
    // Covers a comma and quotes in names, a host name as wake address, MAC text that is not
    // checked, ports 0 and 65535 at the edges of the range, an IPv6 ping address, spaces kept
    // around a name and an address, and a non-ASCII name.
    const QList<CsvDeviceRow> devices = {
        officePc(),
        {QStringLiteral("Desk, upstairs"), QStringLiteral("nas.local"), QStringLiteral("aa-bb-cc-dd-ee-01"), 0,
         QHostAddress(QStringLiteral("10.0.0.2"))},
        {QStringLiteral("The \"big\" one"), QStringLiteral("10.0.0.255"), QStringLiteral("not checked"), 65535,
         QHostAddress(QStringLiteral("fe80::1"))},
        {QStringLiteral("  spaced  "), QStringLiteral(" 10.0.0.3"), QString(), 7,
         QHostAddress(QStringLiteral("10.0.0.3"))},
        {QStringLiteral("Bürorechner 电脑"), QStringLiteral("10.0.0.4"), QStringLiteral("AA:BB:CC:DD:EE:04"), 9,
         QHostAddress(QStringLiteral("10.0.0.4"))},
    };
    const QByteArray bytes = FileService::encodeDevices(devices);
    // The encoder writes no byte order mark at the start.
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(decodeOk(bytes), devices);
}

TEST(DeviceFile, ReadsOtherSeparatorsSeparatorLineAndByteOrderMark)
{
    const QList<CsvDeviceRow> expected = {officePc()};
    const QByteArray variants[] = {
        QByteArrayLiteral("Name;IpAddress;MacAddress;Port;PingAddress\r\nOffice PC;192.168.1.255;AA:BB:CC:DD:EE:FF;9;"
                          "192.168.1.20\r\n"),
        QByteArrayLiteral("sep=;\nName;IpAddress;MacAddress;Port;PingAddress\nOffice PC;192.168.1.255;"
                          "AA:BB:CC:DD:EE:FF;9;192.168.1.20"),
        QByteArrayLiteral("\xEF\xBB\xBFName,IpAddress,MacAddress,Port,PingAddress\rOffice PC,192.168.1.255,"
                          "AA:BB:CC:DD:EE:FF,9,192.168.1.20\r"),
        // The first row is skipped whatever it holds; fields past the fifth are ignored.
        QByteArrayLiteral("anything at all\n\nOffice PC,192.168.1.255,AA:BB:CC:DD:EE:FF, 9 ,192.168.1.20,extra\n"),
    };
    // Every variant must give officePc. The last one also shows that spaces around the port are
    // accepted and that a blank line is skipped.
    for (const QByteArray &bytes : variants)
        EXPECT_EQ(decodeOk(bytes), expected) << bytes.toStdString();
}

TEST(DeviceFile, HeaderOnlyHoldsNoDevices)
{
    // A header, a header with a line end, and no bytes at all each give an empty list, not an
    // error.
    EXPECT_TRUE(decodeOk(header).isEmpty());
    EXPECT_TRUE(decodeOk(header + "\r\n").isEmpty());
    EXPECT_TRUE(decodeOk(QByteArray()).isEmpty());
}

TEST(DeviceFile, OneBadRowFailsTheWholeFile)
{
    // good starts with its own line end, so it joins straight onto the header.
    const QByteArray good = QByteArrayLiteral("\r\nOffice PC,192.168.1.255,AA:BB:CC:DD:EE:FF,9,192.168.1.20");
    const struct
    {
        const char *why;
        QByteArray row;
    } cases[] = {
        {"four fields", QByteArrayLiteral("PC,10.0.0.9,AA:BB:CC:DD:EE:FF,9")},
        {"port is a word", QByteArrayLiteral("PC,10.0.0.9,AA:BB:CC:DD:EE:FF,nine,10.0.0.9")},
        {"port above 65535", QByteArrayLiteral("PC,10.0.0.9,AA:BB:CC:DD:EE:FF,70000,10.0.0.9")},
        {"negative port", QByteArrayLiteral("PC,10.0.0.9,AA:BB:CC:DD:EE:FF,-1,10.0.0.9")},
        {"hexadecimal port", QByteArrayLiteral("PC,10.0.0.9,AA:BB:CC:DD:EE:FF,0x9,10.0.0.9")},
        {"empty port", QByteArrayLiteral("PC,10.0.0.9,AA:BB:CC:DD:EE:FF,,10.0.0.9")},
        {"empty ping address", QByteArrayLiteral("PC,10.0.0.9,AA:BB:CC:DD:EE:FF,9,")},
        {"host name as ping address", QByteArrayLiteral("PC,10.0.0.9,AA:BB:CC:DD:EE:FF,9,pc.local")},
        {"shorthand IPv4 ping address", QByteArrayLiteral("PC,10.0.0.9,AA:BB:CC:DD:EE:FF,9,10.1")},
    };
    for (const auto &c : cases) {
        // The bad row after a good one, so that nothing of the file survives.
        const auto result = FileService::decodeDevices(header + good + "\r\n" + c.row);
        const auto *error = std::get_if<DeviceFileError>(&result);
        ASSERT_NE(error, nullptr) << c.why;
        // Rows are counted with the header as row 1: header 1, good 2, bad 3.
        EXPECT_EQ(error->row, 3) << c.why;
    }
}

TEST(DeviceFile, TextThatIsNotUtf8FailsTheFile)
{
    // The lone high byte makes the text invalid UTF-8, which fails the file instead of being
    // replaced.
    const auto result =
        FileService::decodeDevices(header + "\r\nOffice \xFF PC,192.168.1.255,AA:BB:CC:DD:EE:FF,9,192.168.1.20");
    ASSERT_TRUE(std::holds_alternative<DeviceFileError>(result));
}

TEST(DeviceFile, EveryExportReadsBackTheSameDevices)
{
    // Each awkward text in turn as every device's name, wake address and MAC
    // text: separators the reader could take for the file's own, quotes, tabs
    // and line ends.
    const QString awkward[] = {
        QStringLiteral("a;b;c;d;e;f;g;h"),
        QStringLiteral("x|y|z|w|v|u|t"),
        QStringLiteral("tab\there\tand\tthere\tand\tmore"),
        QStringLiteral("\t\t\t\t\t\t\t\t"),
        QStringLiteral("\"\t"),
        QStringLiteral("\"\t\"\t\"\t\"\t\"\t\"\t\"\t\"\t"),
        QStringLiteral(";\n;\n;\n;"),
        QStringLiteral(";\r;\r\n|\t|"),
        QStringLiteral(";"),
        QStringLiteral("\t"),
        QStringLiteral("Office 27\" PC"),
        QStringLiteral("\"quoted\";\"twice\""),
        QStringLiteral(" ;, |\t\" "),
    };
    // For each awkward text, each of the three text columns in turn carries it in four devices
    // that differ only in port. The exported file must read back equal, so quoting must keep these
    // texts from winning separator detection or splitting fields.
    for (const QString &text : awkward) {
        SCOPED_TRACE(QString(text).replace(u'\n', QStringLiteral("\\n")).toStdString());
        for (int column = 0; column < 3; ++column) {
            QList<CsvDeviceRow> devices;
            for (int i = 0; i < 4; ++i) {
                CsvDeviceRow device = officePc();
                device.port = i;
                // The pointers pick which of the three text fields gets the awkward text for this
                // column.
                QString *field[] = {&device.name, &device.ipAddress, &device.macAddress};
                *field[column] = text;
                devices.append(device);
            }
            EXPECT_EQ(decodeOk(FileService::encodeDevices(devices)), devices) << "column " << column;
        }
    }
}

TEST(DeviceFile, AQuoteWithinAFieldIsText)
{
    // As a hand-edited file may hold it: the quote is neither opened nor closed.
    const QByteArray bytes = header + "\r\nOffice 27\" PC,192.168.1.255,AA:BB:CC:DD:EE:FF,9,192.168.1.20"
                                      "\r\nLaptop,10.0.0.5,AA:BB:CC:DD:EE:05,7,10.0.0.5";
    const QList<CsvDeviceRow> expected = {
        {QStringLiteral("Office 27\" PC"), QStringLiteral("192.168.1.255"), QStringLiteral("AA:BB:CC:DD:EE:FF"), 9,
         QHostAddress(QStringLiteral("192.168.1.20"))},
        {QStringLiteral("Laptop"), QStringLiteral("10.0.0.5"), QStringLiteral("AA:BB:CC:DD:EE:05"), 7,
         QHostAddress(QStringLiteral("10.0.0.5"))},
    };
    // An unopened quote inside a name stays text, and the comma after it still ends the field.
    EXPECT_EQ(decodeOk(bytes), expected);
}
