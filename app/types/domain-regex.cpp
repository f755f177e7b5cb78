#include "types/domain-regex.h"

#include <QRegularExpression>

namespace app {

bool matchesDomainRegex(const QString &text)
{
    static const QRegularExpression pattern(domainRegex);
    return pattern.match(text).hasMatch();
}

} // namespace app
