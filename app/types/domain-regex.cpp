#include "types/domain-regex.h"

namespace app {

namespace {

// The states of domainRegex after its look-ahead, one bit each; a match is
// under way while any bit is set. "Any" is the unescaped ".": every
// character but a line feed (a surrogate pair counts as one character).
enum State : unsigned {
    groupStart = 1u << 0,    // before ([a-zA-Z0-9-_]+.)* or [a-zA-Z0-9]
    inGroup = 1u << 1,       // inside [a-zA-Z0-9-_]+ of the group
    afterFirst = 1u << 2,    // after [a-zA-Z0-9], before [a-zA-Z0-9-_]+
    inName = 1u << 3,        // inside [a-zA-Z0-9-_]+
    beforeLetter1 = 1u << 4, // after the last ".", before the first letter
    beforeLetter2 = 1u << 5, // before the second letter; the one after it ends the match
};

bool isAsciiLetter(char32_t c)
{
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
}

bool isAlphanumeric(char32_t c)
{
    return isAsciiLetter(c) || (c >= U'0' && c <= U'9');
}

bool isNameCharacter(char32_t c)
{
    return isAlphanumeric(c) || c == U'-' || c == U'_';
}

} // namespace

bool matchesDomainRegex(const QString &text)
{
    // The regular-expression engine refuses malformed UTF-16 as a whole.
    if (!text.isValidUtf16() || text.startsWith(QLatin1String("://")))
        return false;

    unsigned states = groupStart;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        const bool any = c != U'\n';
        const bool name = isNameCharacter(c);

        unsigned next = 0;
        if ((states & beforeLetter2) && isAsciiLetter(c))
            return true;
        if ((states & groupStart) && name)
            next |= inGroup;
        if ((states & groupStart) && isAlphanumeric(c))
            next |= afterFirst;
        if ((states & inGroup) && name)
            next |= inGroup;
        if ((states & inGroup) && any)
            next |= groupStart;
        if ((states & afterFirst) && name)
            next |= inName;
        if ((states & inName) && name)
            next |= inName;
        if ((states & inName) && any)
            next |= beforeLetter1;
        if ((states & beforeLetter1) && isAsciiLetter(c))
            next |= beforeLetter2;
        if (next == 0)
            return false;
        states = next;
    }
    return false;
}

} // namespace app
