/*
 * Accepts MAC text when reading its bytes succeeds; any standard exception from that read becomes
 * the localized invalid-MAC message.
 */
#include "validators/mac-address-validator.h"

#include "lang/app-localizations.h"
#include "types/mac-address.h"

#include <exception>

namespace app {

std::optional<QString> MacAddressValidator::validate(const QString &text) const
{
    try {
        (void)MacAddress(text).bytes();
        return std::nullopt;
    } catch (const std::exception &) {
        return localizations.invalidMacAddress();
    }
}

} // namespace app
