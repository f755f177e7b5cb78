/*
 * Reads and writes the device file as CSV. importDevices gets a path from the picker, then runs
 * readDevices on a worker thread: readFile opens the path without blocking, accepts only a regular
 * file within maximumFileSize and reads it whole, and decodeDevices turns the UTF-8 text into
 * rows, stopping at the first bad one. The outcome comes back as a variant, and an error is
 * rethrown as DeviceFileException in the coroutine. exportDevices encodes rows under the fixed
 * header and hands the bytes to the save dialog, while toRow and toDevice convert between Device
 * and CsvDeviceRow.
 */
#include "services/file.service.h"

#include "helpers/csv.helper.h"
#include "helpers/ip-address.helper.h"
#include "platform/plugins/app_group_directory/AppGroupDirectory.h"
#include "platform/plugins/file_picker/FilePicker.h"

#include "platform/posix/SystemError.h"
#include "platform/posix/UniqueFd.h"

#include <QCoro/QCoroFuture>
#include <QFile>
#include <QStringDecoder>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace app {

namespace {

// The number of columns in header; decodeDevices refuses rows with fewer fields and ignores any
// beyond these.
constexpr qsizetype fieldsPerRow = 5;

std::optional<int> parsePort(const QString &text)
{
    bool ok = false;
    // Base 10 after trimming, so " 9 " gives 9 while "0x10", "-1" and "65536" all give none.
    const qlonglong port = text.trimmed().toLongLong(&ok, 10);
    if (!ok || port < 0 || port > 65535)
        return std::nullopt;
    return int(port);
}

// Reads the picked file, on a worker thread. Any path can be picked: a FIFO
// would block the opening and a link to /dev/zero would never end, so only a
// regular file of at most FileService::maximumFileSize is read.
std::variant<QByteArray, QString> readFile(const QString &path)
{
    using platform::posix::systemError;
    // Not blocking: opening a FIFO without a writer would wait for one.
    const platform::posix::UniqueFd fd(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0)
        return QStringLiteral("cannot open %1: %2").arg(path, systemError(errno));
    struct stat status
    {
    };
    if (::fstat(fd.get(), &status) != 0)
        return QStringLiteral("cannot read %1: %2").arg(path, systemError(errno));
    if (!S_ISREG(status.st_mode))
        return QStringLiteral("%1 is not a regular file").arg(path);
    // Built once because two checks use it: the size fstat reports, and the size actually read
    // when the file grew meanwhile.
    const QString tooLarge = QStringLiteral("%1 is larger than %2 bytes").arg(path).arg(FileService::maximumFileSize);
    if (status.st_size > FileService::maximumFileSize)
        return tooLarge;

    // The size may change while reading: the buffer grows up to one byte past
    // the limit, which is enough to refuse. The byte past the file's size
    // shows the end without another pass.
    constexpr qsizetype bound = FileService::maximumFileSize + 1;
    // One spare byte past the reported size: a 100-byte file gets 101 bytes, and after 100 are
    // read the next read into the spare byte returns 0, ending the loop without a resize.
    QByteArray bytes(qsizetype(status.st_size) + 1, Qt::Uninitialized);
    qsizetype size = 0;
    for (;;) {
        if (size == bytes.size()) {
            // One byte over the limit has been read, so reading on could not change the refusal
            // below.
            if (size == bound)
                break;
            // The file grew while being read: the buffer doubles, capped at bound, e.g. from 101
            // to 202 bytes.
            bytes.resize(std::min(bound, 2 * size));
        }
        const ssize_t read = ::read(fd.get(), bytes.data() + size, std::size_t(bytes.size() - size));
        // A signal interrupted the read before any data arrived, so it is simply retried.
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0)
            return QStringLiteral("cannot read %1: %2").arg(path, systemError(errno));
        if (read == 0)
            break;
        size += read;
    }
    // Reached only when the file grew past the limit after fstat.
    if (size > FileService::maximumFileSize)
        return tooLarge;
    bytes.truncate(size);
    return bytes;
}

using DecodedFile = std::variant<QList<CsvDeviceRow>, DeviceFileError>;

// The devices of the file at `path`; runs on a worker thread.
DecodedFile readDevices(const QString &path)
{
    auto read = readFile(path);
    // Failures to open or read concern the whole file, so they carry row 0.
    if (auto *reason = std::get_if<QString>(&read))
        return DeviceFileError{0, std::move(*reason)};
    return FileService::decodeDevices(std::get<QByteArray>(read));
}

} // namespace

// Row 0 gives the bare reason; a row error reads like "row 3: the port is no number in 0..65535".
DeviceFileException::DeviceFileException(DeviceFileError error)
    : std::runtime_error(error.row > 0 ? QStringLiteral("row %1: %2").arg(error.row).arg(error.reason).toStdString()
                                       : error.reason.toStdString())
    , _error(std::move(error))
{
}

FileService::FileService(std::shared_ptr<platform::plugins::FilePicker> picker,
                         std::shared_ptr<const platform::plugins::AppGroupDirectory> folders)
    : _picker(std::move(picker))
    , _folders(std::move(folders))
{
}

std::shared_ptr<platform::plugins::FilePicker> FileService::filePicker() const
{
    if (!_picker)
        throw platform::plugins::FilePickerError(QStringLiteral("no file picker is installed"));
    return _picker;
}

QByteArray FileService::encodeDevices(const QList<CsvDeviceRow> &devices)
{
    QList<QStringList> rows;
    rows.reserve(devices.size() + 1);
    rows.append(header);
    for (const CsvDeviceRow &device : devices) {
        rows.append({device.name, device.ipAddress, device.macAddress, QString::number(device.port),
                     device.pingAddress.toString()});
    }
    return CsvHelper::encode(rows).toUtf8();
}

std::variant<QList<CsvDeviceRow>, DeviceFileError> FileService::decodeDevices(const QByteArray &bytes)
{
    // Stateless, because the whole file is decoded in one call; any invalid sequence sets
    // hasError.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return DeviceFileError{0, QStringLiteral("the file is not UTF-8 text")};

    const QList<QStringList> rows = CsvHelper::decode(text);
    QList<CsvDeviceRow> devices;
    // Starting at 1 skips the header whatever it holds; rowNumber adds one because the header
    // counts as row 1, so the first device is reported as row 2.
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const QStringList &fields = rows[i];
        const qsizetype rowNumber = i + 1;
        if (fields.size() < fieldsPerRow)
            return DeviceFileError{rowNumber, QStringLiteral("%1 fields, not %2").arg(fields.size()).arg(fieldsPerRow)};
        const auto port = parsePort(fields[3]);
        if (!port)
            return DeviceFileError{rowNumber, QStringLiteral("the port is no number in 0..65535")};
        const auto pingAddress = IpAddressHelper::parse(fields[4]);
        if (!pingAddress)
            return DeviceFileError{rowNumber, QStringLiteral("the ping address is no IP address")};
        // Name, wake address and MAC address are taken as written; only port and ping address are
        // checked.
        devices.append({fields[0], fields[1], fields[2], *port, *pingAddress});
    }
    return devices;
}

QCoro::Task<std::optional<QList<DevicePtr>>> FileService::importDevices() const
{
    // Throws FilePickerError before any dialog appears when no picker is installed.
    const auto picker = filePicker();
    const std::optional<QString> path = co_await picker->pickFile(QStringList(fileExtension));
    if (!path)
        co_return std::nullopt;

    // Read and decoded away from the UI thread; the result comes back on it.
    // (The future is a named local: GCC 12 mishandles temporaries in co_await.)
    QFuture<DecodedFile> reading = QtConcurrent::run(readDevices, *path);
    DecodedFile decoded = co_await reading;
    // Thrown inside the coroutine, so it reaches whoever awaits importDevices.
    if (auto *error = std::get_if<DeviceFileError>(&decoded))
        throw DeviceFileException(std::move(*error));
    QList<DevicePtr> devices;
    for (const CsvDeviceRow &row : std::get<QList<CsvDeviceRow>>(decoded))
        devices.append(toDevice(row));
    co_return devices;
}

QCoro::Task<std::optional<QString>> FileService::exportDevices(QList<CsvDeviceRow> devices) const
{
    const auto picker = filePicker();
    co_return co_await picker->saveFile(suggestedFileName, QStringList(fileExtension), encodeDevices(devices));
}

std::optional<QString> FileService::localPath() const
{
    if (!_folders)
        return std::nullopt;
    return _folders->documentsDirectory();
}

CsvDeviceRow FileService::toRow(const Device &device)
{
    // The wake address is written as the device's text, not a resolved address, so host names
    // survive a round trip.
    return {device.name(), device.ipAddressText(), device.macAddress().id, device.port(), device.pingAddress()};
}

DevicePtr FileService::toDevice(const CsvDeviceRow &row)
{
    return std::make_shared<Device>(row.name, row.ipAddress, MacAddress(row.macAddress), row.port, row.pingAddress);
}

} // namespace app
