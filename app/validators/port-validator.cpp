/*
 * Parses a signed decimal or hexadecimal integer without overflow and accepts it as a port when it
 * lies from 0 to 65535.
 */
#include "validators/port-validator.h"

#include "lang/app-localizations.h"

#include <limits>

namespace app {

namespace {

constexpr qint64 highestPort = 65535;

int digitValue(QChar c, int base)
{
    int value = -1;
    if (c >= u'0' && c <= u'9')
        value = c.unicode() - u'0';
    else if (c >= u'a' && c <= u'f')
        value = c.unicode() - u'a' + 10;
    else if (c >= u'A' && c <= u'F')
        value = c.unicode() - u'A' + 10;
    // Characters beyond the base are refused, so 'a' gives -1 in base 10.
    return value < base ? value : -1;
}

} // namespace

std::optional<qint64> parseInteger(const QString &text)
{
    const QString trimmed = text.trimmed();
    qsizetype at = 0;
    bool negative = false;
    if (at < trimmed.size() && (trimmed[at] == u'+' || trimmed[at] == u'-')) {
        negative = trimmed[at] == u'-';
        ++at;
    }
    int base = 10;
    // The prefix is looked for only after the sign, so "-0x10" gives -16 while "0x-10" does not
    // parse.
    if (trimmed.mid(at, 2).compare(QStringLiteral("0x"), Qt::CaseInsensitive) == 0) {
        base = 16;
        at += 2;
    }
    // A lone sign, a bare "0x" or an empty text has no digits and does not parse.
    if (at == trimmed.size())
        return std::nullopt;

    // Accumulated as a negative number, whose range reaches one further.
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    qint64 value = 0;
    for (; at < trimmed.size(); ++at) {
        const int digit = digitValue(trimmed[at], base);
        if (digit < 0)
            return std::nullopt;
        // Checks before multiplying that value * base - digit stays at or above the lowest value;
        // integer division rounds toward zero here, which matches that bound, so an overflowing
        // text returns none instead of wrapping.
        if (value < (lowest + digit) / base)
            return std::nullopt;
        value = value * base - digit;
    }
    if (negative)
        return value;
    // Only the magnitude 2^63 ends here, as in "9223372036854775808", which fits only as a
    // negative number.
    if (value == lowest)
        return std::nullopt;
    return -value;
}

std::optional<QString> PortValidator::validate(const QString &text) const
{
    const std::optional<qint64> port = parseInteger(text);
    // Values outside the range, such as -1 or "0x10000" (65536), give the message.
    if (port && *port >= 0 && *port <= highestPort)
        return std::nullopt;
    return localizations.invalidPort();
}

} // namespace app
