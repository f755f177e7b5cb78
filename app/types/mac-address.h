#pragma once

#include <QString>

#include <array>
#include <stdexcept>

namespace app {

// Why a MAC text could not be read; message() is one of the two texts below.
class MacAddressError : public std::runtime_error
{
public:
    static inline const QString invalidAddress = QStringLiteral("Invalid MAC address.");
    static inline const QString invalidHexDigit = QStringLiteral("Invalid hex digit in MAC address.");

    explicit MacAddressError(const QString &message);
    const QString &message() const noexcept { return _message; }

private:
    QString _message;
};

// A MAC address exactly as it was typed, imported, stored or reported; making
// one checks nothing, and every text that leaves the system uses `id` as it is.
struct MacAddress
{
    // Matched at the start of the text only: trailing characters are allowed.
    static inline const QString _macAddressRegExp = QStringLiteral("^([0-9A-Fa-f]{2}[:-]){5}([0-9A-Fa-f]{2})");

    QString id;

    explicit MacAddress(QString text = {})
        : id(std::move(text))
    {
    }

    // The six numbers of the address, split at ":" and "-", each read as
    // hexadecimal (white space around a part ignored; a trailing part may hold
    // more than two digits, so a number can exceed 255). Throws MacAddressError.
    std::array<qint64, 6> bytes() const;

    friend bool operator==(const MacAddress &, const MacAddress &) = default;
};

} // namespace app
