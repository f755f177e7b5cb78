#include "helpers/csv.helper.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <optional>
#include <utility>

namespace app {

namespace {

constexpr QChar quote = u'"';
constexpr QChar byteOrderMark = QChar(0xFEFF);
constexpr std::array<char16_t, 4> separatorCandidates = {u',', u';', u'\t', u'|'};
constexpr int detectionLines = 10;

// The length of the line end at `i`: 2 for "\r\n", else 1.
qsizetype lineEndLength(QStringView text, qsizetype i)
{
    return text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n' ? 2 : 1;
}

// Where the first line ends and how long its line end is; -1 without one.
std::pair<qsizetype, qsizetype> firstLineEnd(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' || text[i] == u'\n')
            return {i, lineEndLength(text, i)};
    }
    return {-1, 0};
}

using CandidateCounts = std::array<qsizetype, separatorCandidates.size()>;

// The position of `c` among the candidates, or -1. Loops below work on UTF-16
// units: a file can be megabytes long.
int candidateIndex(char16_t c)
{
    for (std::size_t k = 0; k < separatorCandidates.size(); ++k) {
        if (separatorCandidates[k] == c)
            return int(k);
    }
    return -1;
}

// How often each candidate occurs outside quoted fields in each of the first
// non-empty lines, a line end inside a quoted field not ending the line: a
// separator inside a quoted field is text, so it must not win the vote. The
// separator is not known yet, so a quote opens a quoted field at the start of
// a line or right after any candidate.
QList<CandidateCounts> candidateCounts(QStringView text)
{
    const char16_t *data = text.utf16();
    const qsizetype size = text.size();
    const char16_t quoteUnit = quote.unicode();
    QList<CandidateCounts> lines;
    CandidateCounts counts{};
    bool quoted = false;
    bool fieldStart = true;
    bool lineEmpty = true;
    for (qsizetype i = 0; i < size && lines.size() < detectionLines;) {
        const char16_t c = data[i];
        if (quoted) {
            if (c == quoteUnit && i + 1 < size && data[i + 1] == quoteUnit) {
                i += 2;
                continue;
            }
            quoted = c != quoteUnit;
            ++i;
            continue;
        }
        if (c == u'\r' || c == u'\n') {
            if (!lineEmpty)
                lines.append(counts);
            counts = {};
            lineEmpty = true;
            fieldStart = true;
            i += lineEndLength(text, i);
            continue;
        }
        lineEmpty = false;
        const int candidate = candidateIndex(c);
        if (candidate >= 0)
            ++counts[std::size_t(candidate)];
        quoted = c == quoteUnit && fieldStart;
        fieldStart = candidate >= 0;
        ++i;
    }
    if (!lineEmpty && lines.size() < detectionLines)
        lines.append(counts);
    return lines;
}

// The separator a "sep=" first line names, and the length of that line with
// its line end; none when the first line is data.
std::optional<std::pair<QString, qsizetype>> separatorLine(QStringView text)
{
    if (!text.startsWith(u"sep="))
        return std::nullopt;
    const auto [end, length] = firstLineEnd(text);
    if (end < 0)
        return std::nullopt;
    const QString separator = text.first(end).sliced(4).trimmed().toString();
    // One character (a surrogate pair is one), and never a quote.
    const bool oneCharacter = separator.size() == 1 || (separator.size() == 2 && separator[0].isHighSurrogate() &&
                                                        separator[1].isLowSurrogate());
    if (!oneCharacter || separator == quote)
        return std::nullopt;
    return std::pair{separator, end + length};
}

QList<QStringList> parse(QStringView body, QStringView separator)
{
    const char16_t *data = body.utf16();
    const qsizetype size = body.size();
    const char16_t separatorStart = separator.utf16()[0];
    const char16_t quoteUnit = quote.unicode();
    QList<QStringList> rows;
    QStringList row;
    QString field;
    auto endRow = [&] {
        row.append(field);
        field.clear();
        const bool allEmpty = std::all_of(row.cbegin(), row.cend(), [](const QString &f) { return f.isEmpty(); });
        if (!allEmpty)
            rows.append(row);
        row.clear();
    };
    // Only a quote that opens a field starts a quoted one; elsewhere it is text
    // (a hand-typed 27" stays a quote and does not swallow the rest of the file).
    bool fieldStart = true;
    qsizetype i = 0;
    while (i < size) {
        if (fieldStart && data[i] == quoteUnit) {
            // Up to the next lone quote; two quotes stand for one.
            fieldStart = false;
            ++i;
            for (;;) {
                const qsizetype close = body.indexOf(quote, i);
                if (close < 0) {
                    field.append(body.sliced(i));
                    i = size;
                    break;
                }
                field.append(body.sliced(i, close - i));
                i = close + 1;
                if (i < size && data[i] == quoteUnit) {
                    field.append(quote);
                    ++i;
                    continue;
                }
                break;
            }
            continue;
        }
        // Text up to a separator or a line end, taken in one piece.
        qsizetype end = i;
        while (end < size && data[end] != separatorStart && data[end] != u'\r' && data[end] != u'\n')
            ++end;
        if (end > i) {
            field.append(body.sliced(i, end - i));
            fieldStart = false;
            i = end;
        } else if (data[i] == u'\r' || data[i] == u'\n') {
            endRow();
            fieldStart = true;
            i += lineEndLength(body, i);
        } else if (body.sliced(i).startsWith(separator)) {
            row.append(field);
            field.clear();
            fieldStart = true;
            i += separator.size();
        } else {
            // The start of a two-unit separator without the rest of it.
            field.append(body[i]);
            fieldStart = false;
            ++i;
        }
    }
    endRow();
    return rows;
}

} // namespace

QString CsvHelper::encodeField(const QString &field)
{
    // Every separator the reader may detect is quoted, not only ",": left bare,
    // a few of them in a name can outvote the commas and the file reads wrongly.
    const auto special = [](QChar c) {
        return c == quote || c == u'\r' || c == u'\n' ||
               std::find(separatorCandidates.cbegin(), separatorCandidates.cend(), c) != separatorCandidates.cend();
    };
    const bool needsQuotes =
        std::any_of(field.cbegin(), field.cend(), special) || field.startsWith(u' ') || field.endsWith(u' ');
    if (!needsQuotes)
        return field;
    QString doubled = field;
    doubled.replace(quote, QStringLiteral("\"\""));
    return quote + doubled + quote;
}

QString CsvHelper::encode(const QList<QStringList> &rows)
{
    QStringList lines;
    lines.reserve(rows.size());
    for (const QStringList &row : rows) {
        QStringList fields;
        fields.reserve(row.size());
        for (const QString &field : row)
            fields.append(encodeField(field));
        lines.append(fields.join(u','));
    }
    return lines.join(QStringLiteral("\r\n"));
}

QChar CsvHelper::detectSeparator(QStringView text)
{
    const QList<CandidateCounts> sample = candidateCounts(text);
    QChar best = u',';
    qsizetype bestScore = 0;
    for (std::size_t k = 0; k < separatorCandidates.size(); ++k) {
        qsizetype score = 0;
        qsizetype previous = 0; // occurrences in the previous line that held it
        for (const CandidateCounts &line : sample) {
            const qsizetype occurrences = line[k];
            if (occurrences == 0)
                continue;
            score += occurrences;
            if (occurrences == previous)
                score += 2;
            previous = occurrences;
        }
        // Strictly higher: a tie goes to the earlier candidate.
        if (score > bestScore) {
            best = QChar(separatorCandidates[k]);
            bestScore = score;
        }
    }
    return best;
}

QList<QStringList> CsvHelper::decode(QStringView text)
{
    if (text.startsWith(byteOrderMark))
        text = text.sliced(1);
    if (const auto line = separatorLine(text))
        return parse(text.sliced(line->second), line->first);
    return parse(text, QString(detectSeparator(text)));
}

} // namespace app
