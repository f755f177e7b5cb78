/*
 * Rejects only empty names; a name made of spaces passes, since the text is not trimmed.
 */
#include "validators/name-validator.h"

#include "lang/app-localizations.h"

namespace app {

std::optional<QString> NameValidator::validate(const QString &text) const
{
    if (text.isEmpty())
        return localizations.invalidDeviceName();
    return std::nullopt;
}

} // namespace app
