/*
 * Stores and archives the identifier, display string and optional pronunciation hint of intent
 * object types; the two optional fields are written only when present.
 */
#include "platform/intents/IntentObject.h"

namespace platform::intents {

namespace {
const QString kIdentifier = QStringLiteral("identifier");
const QString kDisplayString = QStringLiteral("displayString");
const QString kPronunciationHint = QStringLiteral("pronunciationHint");
} // namespace

IntentObject::IntentObject(std::optional<QString> identifier, QString displayString,
                           std::optional<QString> pronunciationHint)
    : _identifier(std::move(identifier))
    , _displayString(std::move(displayString))
    , _pronunciationHint(std::move(pronunciationHint))
{
}

void IntentObject::encodeObjectWithCoder(KeyedArchiver &coder) const
{
    coder.encodeString(kIdentifier, _identifier);
    coder.encodeString(kDisplayString, _displayString);
    coder.encodeString(kPronunciationHint, _pronunciationHint);
}

bool IntentObject::decodeObjectWithCoder(KeyedUnarchiver &coder)
{
    // The optional fields are assigned before the display string is checked, so they are replaced
    // even when decoding then returns false, and an absent key clears a previous value.
    _identifier = coder.decodeString(kIdentifier);
    std::optional<QString> displayString = coder.decodeString(kDisplayString);
    _pronunciationHint = coder.decodeString(kPronunciationHint);
    // A missing or non-text display string returns false; a wrong-typed optional field only
    // records an error on the coder and reads as absent.
    if (!displayString)
        return false;
    _displayString = *displayString;
    return true;
}

} // namespace platform::intents
