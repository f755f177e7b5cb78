#include "types/mac-address.h"

#include <QRegularExpression>

namespace app {

MacAddressError::MacAddressError(const QString &message)
    : std::runtime_error(message.toStdString())
    , _message(message)
{
}

std::array<qint64, 6> MacAddress::bytes() const
{
    // anchoredPattern() ends in \z, so neither a trailing character nor a
    // trailing newline slips through.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(_macAddressRegExp));

    if (!pattern.match(id).hasMatch())
        throw MacAddressError(MacAddressError::invalidAddress);
    // The pattern fixes the layout: a pair of hexadecimal digits every three characters.
    std::array<qint64, 6> numbers{};
    for (qsizetype i = 0; i < 6; ++i) {
        bool ok = false;
        numbers[size_t(i)] = QStringView(id).sliced(i * 3, 2).toLongLong(&ok, 16);
        if (!ok)
            throw MacAddressError(MacAddressError::invalidAddress);
    }
    return numbers;
}

} // namespace app
