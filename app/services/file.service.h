#pragma once

#include "types/csv-device-row.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <variant>

namespace app {

// Why a device file could not be read.
struct DeviceFileError
{
    qsizetype row = 0; // 1-based among the rows read (the header is row 1); 0 for the file as a whole
    QString reason;
};

// The device file: picking it, reading it and writing it.
class FileService
{
public:
    static FileService &instance();

    static inline const QString suggestedFileName = QStringLiteral("device-configurations.csv");
    static inline const QStringList header = {QStringLiteral("Name"), QStringLiteral("IpAddress"),
                                              QStringLiteral("MacAddress"), QStringLiteral("Port"),
                                              QStringLiteral("PingAddress")};

    // The file's UTF-8 bytes (no byte-order mark): the header, then one row per
    // device in the given order.
    QByteArray encodeDevices(const QList<CsvDeviceRow> &devices) const;

    // The devices of a file's bytes, in file order. The first row is skipped
    // whatever it holds; every further row needs five fields (name, wake
    // address, MAC address, port 0..65535 in decimal, ping address as an IP
    // literal), and one bad row, like text that is not UTF-8, fails the file.
    std::variant<QList<CsvDeviceRow>, DeviceFileError> decodeDevices(const QByteArray &bytes) const;

private:
    FileService() = default;
};

} // namespace app
