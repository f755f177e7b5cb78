#pragma once

#include "types/csv-device-row.h"
#include "types/device.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>
#include <variant>

namespace platform::plugins {
class AppGroupDirectory;
class FilePicker;
} // namespace platform::plugins

namespace app {

// Why a device file could not be read.
struct DeviceFileError
{
    qsizetype row = 0; // 1-based among the rows read (the header is row 1); 0 for the file as a whole
    QString reason;
};

// A picked device file could not be read or holds a bad row.
class DeviceFileException : public std::runtime_error
{
public:
    explicit DeviceFileException(DeviceFileError error);
    const DeviceFileError &error() const noexcept { return _error; }

private:
    DeviceFileError _error;
};

// The device file: picking it, reading it and writing it.
class FileService
{
public:
    // `picker` shows the pick and save dialogs (none: importing and exporting
    // throw FilePickerError); `folders` knows the documents folder.
    FileService(std::shared_ptr<platform::plugins::FilePicker> picker,
                std::shared_ptr<const platform::plugins::AppGroupDirectory> folders);

    // The extension the pickers offer, without the dot.
    static inline const QString fileExtension = QStringLiteral("csv");

    static inline const QString suggestedFileName = QStringLiteral("device-configurations.csv");
    static inline const QStringList header = {QStringLiteral("Name"), QStringLiteral("IpAddress"),
                                              QStringLiteral("MacAddress"), QStringLiteral("Port"),
                                              QStringLiteral("PingAddress")};

    // The file's UTF-8 bytes (no byte-order mark): the header, then one row per
    // device in the given order.
    static QByteArray encodeDevices(const QList<CsvDeviceRow> &devices);

    // The devices of a file's bytes, in file order. The first row is skipped
    // whatever it holds; every further row needs five fields (name, wake
    // address, MAC address, port 0..65535 in decimal, ping address as an IP
    // literal), and one bad row, like text that is not UTF-8, fails the file.
    static std::variant<QList<CsvDeviceRow>, DeviceFileError> decodeDevices(const QByteArray &bytes);

    // The largest device file read; a list of devices is a small fraction of it.
    static constexpr qint64 maximumFileSize = 16 * 1024 * 1024;

    // Lets the user pick a device file and reads its devices (no id, no
    // folder) in file order; none when the pick was cancelled. The file is
    // read and decoded on a worker thread. Throws DeviceFileException when the
    // file cannot be read, is no regular file, is larger than maximumFileSize,
    // or a row is bad, and platform::plugins::FilePickerError when no picker
    // is installed.
    QCoro::Task<std::optional<QList<DevicePtr>>> importDevices() const;

    // Offers the file of `devices` to the save dialog under suggestedFileName.
    // Gives the path written, or none when the user cancelled. Throws
    // platform::plugins::FilePickerError when no picker is installed or the
    // file cannot be written.
    QCoro::Task<std::optional<QString>> exportDevices(QList<CsvDeviceRow> devices) const;

    // The application's documents folder; none when the platform has none.
    std::optional<QString> localPath() const;

    // A device as the file holds it, and back (made with the default network).
    static CsvDeviceRow toRow(const Device &device);
    static DevicePtr toDevice(const CsvDeviceRow &row);

private:
    std::shared_ptr<platform::plugins::FilePicker> filePicker() const;

    std::shared_ptr<platform::plugins::FilePicker> _picker;
    std::shared_ptr<const platform::plugins::AppGroupDirectory> _folders;
};

} // namespace app
