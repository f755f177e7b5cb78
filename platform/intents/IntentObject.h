#pragma once

#include "platform/intents/KeyedArchiver.h"

#include <QString>

#include <optional>

namespace platform::intents {

// Base of the custom object types of an intent definition: something the
// user picks, shown by its display string.
class IntentObject
{
public:
    IntentObject() = default;
    IntentObject(std::optional<QString> identifier, QString displayString,
                 std::optional<QString> pronunciationHint = std::nullopt);

    const std::optional<QString> &identifier() const { return _identifier; }
    const QString &displayString() const { return _displayString; }
    const std::optional<QString> &pronunciationHint() const { return _pronunciationHint; }

    bool operator==(const IntentObject &) const = default;

protected:
    void encodeObjectWithCoder(KeyedArchiver &coder) const;
    // False when the archive lacks the display string.
    bool decodeObjectWithCoder(KeyedUnarchiver &coder);

private:
    std::optional<QString> _identifier;
    QString _displayString;
    std::optional<QString> _pronunciationHint;
};

} // namespace platform::intents
