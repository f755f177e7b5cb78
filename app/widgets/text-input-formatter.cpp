/*
 * Filters text one character at a time, keeping each one that the anchored pattern built from a
 * character class matches.
 */
#include "widgets/text-input-formatter.h"

namespace app {

TextInputFormatter::TextInputFormatter(const QString &characterClass)
    : _allowed(QRegularExpression::anchoredPattern(characterClass))
{
}

TextInputFormatter TextInputFormatter::allow(const QString &characterClass)
{
    return TextInputFormatter(characterClass);
}

TextInputFormatter TextInputFormatter::digitsOnly()
{
    return TextInputFormatter(QStringLiteral("[0-9]"));
}

bool TextInputFormatter::allows(QStringView character) const
{
    return _allowed.match(character.toString()).hasMatch();
}

QString TextInputFormatter::filter(const QString &text) const
{
    QString kept;
    kept.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        // A valid surrogate pair is tested as one character and kept or dropped whole, while a
        // lone surrogate is tested by itself.
        const qsizetype length =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
        const QStringView character = QStringView(text).mid(i, length);
        if (allows(character))
            kept.append(character);
        i += length;
    }
    return kept;
}

} // namespace app
