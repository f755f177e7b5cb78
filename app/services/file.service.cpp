#include "services/file.service.h"

#include "helpers/csv.helper.h"
#include "helpers/ip-address.helper.h"

#include <QStringDecoder>

namespace app {

namespace {

constexpr qsizetype fieldsPerRow = 5;

std::optional<int> parsePort(const QString &text)
{
    bool ok = false;
    const qlonglong port = text.trimmed().toLongLong(&ok, 10);
    if (!ok || port < 0 || port > 65535)
        return std::nullopt;
    return int(port);
}

} // namespace

FileService &FileService::instance()
{
    static FileService service;
    return service;
}

QByteArray FileService::encodeDevices(const QList<CsvDeviceRow> &devices) const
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

std::variant<QList<CsvDeviceRow>, DeviceFileError> FileService::decodeDevices(const QByteArray &bytes) const
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return DeviceFileError{0, QStringLiteral("the file is not UTF-8 text")};

    const QList<QStringList> rows = CsvHelper::decode(text);
    QList<CsvDeviceRow> devices;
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
        devices.append({fields[0], fields[1], fields[2], *port, *pingAddress});
    }
    return devices;
}

} // namespace app
