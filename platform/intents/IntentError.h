#pragma once

#include <QString>

namespace platform::intents {

// What a handler reports when it cannot answer a request.
struct IntentError
{
    QString domain;
    qint64 code = 0;
    QString description;

    bool operator==(const IntentError &) const = default;
};

} // namespace platform::intents
