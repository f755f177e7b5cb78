#pragma once

#include <QRegularExpression>
#include <QString>

namespace app {

// An allowed-characters rule for an input field: typed or pasted characters
// outside the class are dropped, the others kept; the input is never refused
// as a whole.
class TextInputFormatter
{
public:
    // Allows the characters that `characterClass` matches, one at a time ("[0-9a-fA-F-:]").
    static TextInputFormatter allow(const QString &characterClass);
    // Decimal digits 0-9 only.
    static TextInputFormatter digitsOnly();

    // Whether `character` (one character, or a surrogate pair) may be entered.
    bool allows(QStringView character) const;

    // `text` without the characters this rule refuses.
    QString filter(const QString &text) const;

private:
    explicit TextInputFormatter(const QString &characterClass);

    QRegularExpression _allowed;
};

} // namespace app
