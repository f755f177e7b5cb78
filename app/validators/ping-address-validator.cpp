/*
 * Accepts only text that parses as an IP literal; unlike the wake address, host names are rejected
 * here.
 */
#include "validators/ping-address-validator.h"

#include "helpers/ip-address.helper.h"
#include "lang/app-localizations.h"

namespace app {

std::optional<QString> PingAddressValidator::validate(const QString &text) const
{
    if (IpAddressHelper::parse(text))
        return std::nullopt;
    return localizations.invalidPingAddress();
}

} // namespace app
