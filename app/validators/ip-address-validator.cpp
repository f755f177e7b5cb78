/*
 * Accepts a wake address that matches the domain pattern or parses as an IP literal; anything else
 * gets the localized message.
 */
#include "validators/ip-address-validator.h"

#include "helpers/ip-address.helper.h"
#include "lang/app-localizations.h"
#include "types/domain-regex.h"

namespace app {

std::optional<QString> IpAddressValidator::validate(const QString &text) const
{
    if (matchesDomainRegex(text) || IpAddressHelper::parse(text))
        return std::nullopt;
    return localizations.invalidIpAddress();
}

} // namespace app
