#pragma once

#include <QString>

namespace app {

// Decides whether a wake address is a host name. Its dots are unescaped, so each
// "." matches any character ("server" matches, "nas" does not).
inline const QString domainRegex =
    QStringLiteral("^(?!://)([a-zA-Z0-9-_]+.)*[a-zA-Z0-9][a-zA-Z0-9-_]+.[a-zA-Z]{2,11}?");

// Whether domainRegex matches at the start of `text`; a leading part is enough.
// Decided by a small automaton in time linear in the text: the pattern's
// nested repetition makes a backtracking engine give up on texts such as "a",
// 59 "-" and ".com", and report no match.
bool matchesDomainRegex(const QString &text);

} // namespace app
