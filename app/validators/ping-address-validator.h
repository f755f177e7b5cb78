#pragma once

#include "validators/validator.h"

namespace app {

// Accepts a ping address: an IPv4 or IPv6 literal.
class PingAddressValidator final : public Validator
{
public:
    using Validator::Validator;

    std::optional<QString> validate(const QString &text) const override;
};

} // namespace app
