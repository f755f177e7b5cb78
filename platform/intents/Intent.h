#pragma once

#include "platform/intents/KeyedArchiver.h"

#include <QString>

namespace platform::intents {

// Base of the custom intents generated from an intent definition: a request
// the system hands to whatever handles the intent.
class Intent
{
public:
    // Every new intent gets an identifier of its own.
    Intent();

    const QString &identifier() const { return _identifier; }

    bool operator==(const Intent &) const = default;

protected:
    void encodeIntentWithCoder(KeyedArchiver &coder) const;
    // False when the archive lacks the identifier.
    bool decodeIntentWithCoder(KeyedUnarchiver &coder);

private:
    QString _identifier;
};

} // namespace platform::intents
