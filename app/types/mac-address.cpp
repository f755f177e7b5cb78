#include "types/mac-address.h"

#include <QRegularExpression>

#include <algorithm>

namespace app {

MacAddressError::MacAddressError(const QString &message)
    : std::runtime_error(message.toStdString())
    , _message(message)
{
}

std::array<qint64, 6> MacAddress::bytes() const
{
    static const QRegularExpression pattern(_macAddressRegExp);
    static const QRegularExpression separator(QStringLiteral("(:|-)"));

    if (!pattern.match(id).hasMatch())
        throw MacAddressError(MacAddressError::invalidAddress);
    const QStringList parts = id.split(separator);
    if (parts.size() != 6)
        throw MacAddressError(MacAddressError::invalidAddress);

    std::array<qint64, 6> numbers{};
    for (qsizetype i = 0; i < 6; ++i) {
        const QString part = parts.at(i).trimmed();
        // Digits only: QString would also take a sign or a "0x" prefix.
        const bool allHex = !part.isEmpty() && std::all_of(part.cbegin(), part.cend(), [](QChar c) {
            return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        });
        bool ok = false;
        const qint64 number = allHex ? part.toLongLong(&ok, 16) : 0;
        if (!ok)
            throw MacAddressError(MacAddressError::invalidHexDigit);
        numbers[size_t(i)] = number;
    }
    return numbers;
}

} // namespace app
