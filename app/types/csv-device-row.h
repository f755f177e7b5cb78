#pragma once

#include <QHostAddress>
#include <QString>

namespace app {

// One device as the device file holds it: no id and no folder.
struct CsvDeviceRow
{
    QString name;
    QString ipAddress;  // the wake address as entered
    QString macAddress; // as typed, not checked
    int port = 0;
    QHostAddress pingAddress;

    friend bool operator==(const CsvDeviceRow &, const CsvDeviceRow &) = default;
};

} // namespace app
