#pragma once

#include "validators/validator.h"

namespace app {

// Accepts a wake address: text that starts like a host name (domainRegex), or an IPv4 or IPv6 literal.
class IpAddressValidator final : public Validator
{
public:
    using Validator::Validator;

    std::optional<QString> validate(const QString &text) const override;
};

} // namespace app
