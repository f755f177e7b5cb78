#pragma once

#include "host/shared/GenericError.h"

#include <QString>

#include <array>
#include <cstdint>
#include <variant>

namespace host {

// A MAC address held as the text the user typed; it is parsed only when the
// octets are needed, so a stored text that is not a MAC still round-trips.
class MacAddress
{
public:
    using Octets = std::array<std::uint8_t, 6>;

    // Only ':' and '-' separate groups here, although octets() also splits at ','.
    static constexpr char16_t standardPattern[] = u"^([0-9A-Fa-f]{2}[:-]){5}([0-9A-Fa-f]{2})";

    explicit MacAddress(QString text)
        : id(std::move(text))
    {
    }

    // The text must match the pattern as a whole, then split at ':', ',' or '-'
    // into exactly six hexadecimal octets.
    std::variant<Octets, GenericError> octets() const;

    // Identity is the text alone.
    bool operator==(const MacAddress &other) const { return id == other.id; }

    QString id;
};

} // namespace host
