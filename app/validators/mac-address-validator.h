#pragma once

#include "validators/validator.h"

namespace app {

// Accepts a MAC address: one that MacAddress can read six numbers from.
class MacAddressValidator final : public Validator
{
public:
    using Validator::Validator;

    std::optional<QString> validate(const QString &text) const override;
};

} // namespace app
