#include "helpers/csv.helper.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace app {

namespace {

constexpr QChar quote = u'"';
constexpr QChar byteOrderMark = QChar(0xFEFF);
constexpr std::array<QChar, 4> separatorCandidates = {u',', u';', u'\t', u'|'};
constexpr int detectionLines = 10;

// Where the first line ends and how long its line end is; -1 without one.
std::pair<qsizetype, qsizetype> firstLineEnd(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n')
            return {i, 1};
        if (text[i] == u'\r')
            return {i, i + 1 < text.size() && text[i + 1] == u'\n' ? 2 : 1};
    }
    return {-1, 0};
}

QList<QStringView> lines(QStringView text)
{
    QList<QStringView> result;
    while (!text.isEmpty()) {
        const auto [end, length] = firstLineEnd(text);
        if (end < 0) {
            result.append(text);
            break;
        }
        result.append(text.first(end));
        text = text.sliced(end + length);
    }
    return result;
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
    const bool oneCharacter = separator.size() == 1 || (separator.size() == 2 && separator[0].isHighSurrogate()
                                                          && separator[1].isLowSurrogate());
    if (!oneCharacter || separator == quote)
        return std::nullopt;
    return std::pair{separator, end + length};
}

QList<QStringList> parse(QStringView body, const QString &separator)
{
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    auto endRow = [&] {
        row.append(field);
        field.clear();
        const bool allEmpty = std::all_of(row.cbegin(), row.cend(), [](const QString &f) { return f.isEmpty(); });
        if (!allEmpty)
            rows.append(row);
        row.clear();
    };
    for (qsizetype i = 0; i < body.size();) {
        const QChar c = body[i];
        if (quoted) {
            if (c == quote) {
                if (i + 1 < body.size() && body[i + 1] == quote) {
                    field.append(quote);
                    i += 2;
                } else {
                    quoted = false;
                    ++i;
                }
            } else {
                field.append(c);
                ++i;
            }
        } else if (c == quote) {
            quoted = true;
            ++i;
        } else if (body.sliced(i).startsWith(separator)) {
            row.append(field);
            field.clear();
            i += separator.size();
        } else if (c == u'\r' || c == u'\n') {
            endRow();
            i += c == u'\r' && i + 1 < body.size() && body[i + 1] == u'\n' ? 2 : 1;
        } else {
            field.append(c);
            ++i;
        }
    }
    endRow();
    return rows;
}

} // namespace

QString CsvHelper::encodeField(const QString &field)
{
    const bool needsQuotes = field.contains(u',') || field.contains(quote) || field.contains(u'\r')
                             || field.contains(u'\n') || field.startsWith(u' ') || field.endsWith(u' ');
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
    QList<QStringView> sample;
    for (QStringView line : lines(text)) {
        if (line.isEmpty())
            continue;
        sample.append(line);
        if (sample.size() == detectionLines)
            break;
    }
    QChar best = u',';
    qsizetype bestScore = -1;
    for (QChar candidate : separatorCandidates) {
        if (!text.contains(candidate))
            continue;
        qsizetype score = 0;
        qsizetype previous = 0; // occurrences in the previous line that held it
        for (QStringView line : sample) {
            const qsizetype occurrences = line.count(candidate);
            if (occurrences == 0)
                continue;
            score += occurrences;
            if (occurrences == previous)
                score += 2;
            previous = occurrences;
        }
        if (score > bestScore) {
            best = candidate;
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
