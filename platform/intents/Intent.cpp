/*
 * Gives each new intent a random UUID identifier without braces and archives it under one key;
 * decoding fails when that key is missing or not text.
 */
#include "platform/intents/Intent.h"

#include <QUuid>

namespace platform::intents {

namespace {
const QString kIdentifier = QStringLiteral("identifier");
} // namespace

Intent::Intent()
    : _identifier(QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

void Intent::encodeIntentWithCoder(KeyedArchiver &coder) const
{
    coder.encodeString(kIdentifier, _identifier);
}

bool Intent::decodeIntentWithCoder(KeyedUnarchiver &coder)
{
    std::optional<QString> identifier = coder.decodeString(kIdentifier);
    // On failure the identifier made at construction is kept unchanged.
    if (!identifier)
        return false;
    _identifier = *identifier;
    return true;
}

} // namespace platform::intents
