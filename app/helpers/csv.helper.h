#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace app {

// Comma-separated text as the device file uses it.
class CsvHelper
{
public:
    // Fields joined by ",", rows by "\r\n" with none after the last; a field is
    // quoted (its quotes doubled) only when it holds a quote, "\r", "\n" or any
    // separator `detectSeparator` knows (",", ";", tab, "|"), or begins or ends
    // with a space. So whatever the fields hold, the text reads back the same.
    static QString encode(const QList<QStringList> &rows);
    static QString encodeField(const QString &field);

    // Reads what `encode` writes, and more: a leading byte-order mark is
    // skipped; a first line "sep=X" naming one character other than a quote
    // sets the separator, else the separator is detected; "\r\n", "\r" and "\n"
    // all end a line; a quote that opens a field starts a quoted field, which
    // the next lone quote closes and in which two quotes stand for one; a quote
    // anywhere else is text. Rows whose fields are all empty are left out.
    static QList<QStringList> decode(QStringView text);

    // The most likely of ",", ";", tab and "|" in `text`: each is scored over
    // the first ten non-empty lines as its number of occurrences plus 2 for
    // every line holding it as often as the previous line that held it; the
    // highest score wins, ties go to the earlier in that order, and "," is
    // taken when none occurs. Quoted fields are passed over: what they hold is
    // text, and their line ends do not end a line.
    static QChar detectSeparator(QStringView text);
};

} // namespace app
