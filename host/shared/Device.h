#pragma once

#include "host/shared/MacAddress.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace host {

// One row of App's `devices` table, as the host and the extensions read it.
struct Device
{
    qint64 id = 0;
    QString name;
    // The stored MAC text, not checked on reading.
    MacAddress macAddress{QString()};
    // As stored; senders check that it fits a UDP port.
    qint64 port = 0;
    // The address to ping: the stored ping address, or the wake address for rows
    // stored before ping addresses existed.
    QString pingAddress;
    // The wake address as stored: an IP literal, a directed broadcast address or a host name.
    QString _ipAddress;

    // The address to send to, resolved on every call: a dotted host name is looked
    // up (blocking) and gives its first address, or none when it does not resolve;
    // any other text is used unchanged.
    std::optional<QString> ipAddress() const;

    // Whether `text` as a whole is a dotted host name with a top-level part of 2 to 11 letters.
    static bool isHostName(const QString &text);

    bool operator==(const Device &) const = default;
};

} // namespace host
