#pragma once

#include "platform/engine/EncodableValue.h"

#include <QString>

namespace platform::engine {

// A method invocation on a method channel: the method's name and its arguments.
struct MethodCall
{
    QString method;
    EncodableValue arguments;

    friend bool operator==(const MethodCall &, const MethodCall &) = default;
};

} // namespace platform::engine
