#pragma once

#include "platform/engine/EncodableValue.h"

#include <QString>

namespace platform::engine {

// An error answer on a channel: a code for callers to branch on, a message
// for diagnosis and optional details.
struct MethodError
{
    QString code;
    QString message;
    EncodableValue details;

    friend bool operator==(const MethodError &, const MethodError &) = default;
};

} // namespace platform::engine
