#pragma once

#include "validators/validator.h"

#include <QtGlobal>

namespace app {

// Reads `text` as a general integer: optional white space around, an optional
// sign, then decimal digits, or "0x" and hexadecimal digits. Decimal digits stay
// decimal whatever leading zeros they have ("00009" is 9). Texts that do not
// parse, and values that do not fit in 64 bits, give none.
std::optional<qint64> parseInteger(const QString &text);

// Accepts a UDP port: an integer from 0 to 65535, as parseInteger reads it.
class PortValidator final : public Validator
{
public:
    using Validator::Validator;

    std::optional<QString> validate(const QString &text) const override;
};

} // namespace app
