#pragma once

#include <QString>

namespace app {

// A MAC address exactly as it was typed, imported, stored or reported; making
// one checks nothing, and every text that leaves the system uses `id` as it is.
struct MacAddress
{
    QString id;

    explicit MacAddress(QString text = {})
        : id(std::move(text))
    {
    }

    friend bool operator==(const MacAddress &, const MacAddress &) = default;
};

} // namespace app
