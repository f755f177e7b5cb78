#include "host/shared/MacAddress.h"

#include <QByteArray>
#include <QRegularExpression>

#include <cstdlib>

namespace host {

namespace {

const QRegularExpression &wholeTextExpression()
{
    // One compiled copy per thread: sharing a compiled expression across threads is
    // not documented as safe, and senders may run on several threads at once.
    // anchoredPattern() ends in \z, so a trailing newline cannot slip through as with $.
    thread_local const QRegularExpression expression(
        QRegularExpression::anchoredPattern(QString::fromUtf16(MacAddress::standardPattern)));
    return expression;
}

bool isSeparator(char c)
{
    return c == ':' || c == ',' || c == '-';
}

} // namespace

std::variant<MacAddress::Octets, GenericError> MacAddress::octets() const
{
    if (!wholeTextExpression().match(id).hasMatch())
        return GenericError::error(QStringLiteral("Invalid MAC address"));

    // The text matched an ASCII-only pattern, so Latin-1 keeps it unchanged.
    const QByteArray text = id.toLatin1();
    QList<QByteArray> parts;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || isSeparator(text[i])) {
            parts.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    if (parts.size() != 6)
        return GenericError::error(QStringLiteral("MAC address does not contain exactly six octets"));

    Octets result{};
    for (std::size_t i = 0; i < result.size(); ++i) {
        // Two hex digits per part (the pattern), so the value always fits an octet.
        result[i] = std::uint8_t(std::strtoul(parts[qsizetype(i)].constData(), nullptr, 16));
    }
    return result;
}

} // namespace host
