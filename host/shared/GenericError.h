#pragma once

#include <QString>

#include <utility>

namespace host {

// The host's plain error: a single case that carries the reason as text.
struct GenericError
{
    enum class Kind { Error };

    Kind kind = Kind::Error;
    QString reason;

    static GenericError error(QString reason) { return {Kind::Error, std::move(reason)}; }

    bool operator==(const GenericError &) const = default;
};

} // namespace host
