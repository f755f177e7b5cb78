#pragma once

#include <QString>

#include <array>
#include <stdexcept>

namespace app {

// Why a MAC text could not be read.
class MacAddressError : public std::runtime_error
{
public:
    static inline const QString invalidAddress = QStringLiteral("Invalid MAC address.");

    explicit MacAddressError(const QString &message);
    const QString &message() const noexcept { return _message; }

private:
    QString _message;
};

// A MAC address exactly as it was typed, imported, stored or reported; making
// one checks nothing, and every text that leaves the system uses `id` as it is.
struct MacAddress
{
    // Must match the whole text, as the host's magic packet requires: a text
    // the form accepts can always be woken.
    static inline const QString _macAddressRegExp = QStringLiteral("^([0-9A-Fa-f]{2}[:-]){5}([0-9A-Fa-f]{2})");

    QString id;

    explicit MacAddress(QString text = {})
        : id(std::move(text))
    {
    }

    // The six numbers of the address (two hexadecimal digits each, separated
    // by ":" or "-"). Throws MacAddressError when the whole text is not such an
    // address.
    std::array<qint64, 6> bytes() const;

    friend bool operator==(const MacAddress &, const MacAddress &) = default;
};

} // namespace app
