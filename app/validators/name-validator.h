#pragma once

#include "validators/validator.h"

namespace app {

// Accepts a device name: not empty (white space counts as content).
class NameValidator final : public Validator
{
public:
    using Validator::Validator;

    std::optional<QString> validate(const QString &text) const override;
};

} // namespace app
