/*
 * Tests CsvHelper's text format: how a field is quoted, how rows are joined, how the separator is
 * detected or set by a sep= line, and how quotes inside fields are read. The local decode is a
 * plain shorthand for CsvHelper::decode. Encoding is checked against exact strings and decoding
 * against expected rows. Round trips feed encode's output straight into decode.
 */
#include "helpers/csv.helper.h"

#include <gtest/gtest.h>

using app::CsvHelper;

namespace {

QList<QStringList> decode(const QString &text)
{
    return CsvHelper::decode(text);
}

} // namespace

TEST(CsvHelper, QuotesOnlyWhereNeeded)
{
    // Each case pairs a field with its encoded form. A field is quoted when it holds any separator
    // the reader may detect, a quote, CR or LF, or when it starts or ends with a space. Inner
    // quotes are doubled, e.g. The "big" one becomes "The ""big"" one". Colon, dash, dot and slash
    // stay bare.
    const struct
    {
        QString field;
        QString written;
    } cases[] = {
        {QStringLiteral("Office PC"), QStringLiteral("Office PC")},
        {QString(), QString()},
        {QStringLiteral("Desk, upstairs"), QStringLiteral("\"Desk, upstairs\"")},
        {QStringLiteral("The \"big\" one"), QStringLiteral("\"The \"\"big\"\" one\"")},
        {QStringLiteral("two\r\nlines"), QStringLiteral("\"two\r\nlines\"")},
        {QStringLiteral("a\rb"), QStringLiteral("\"a\rb\"")},
        {QStringLiteral("a\nb"), QStringLiteral("\"a\nb\"")},
        {QStringLiteral(" leading"), QStringLiteral("\" leading\"")},
        {QStringLiteral("trailing "), QStringLiteral("\"trailing \"")},
        // Every separator the reader may detect is quoted, not only the comma.
        {QStringLiteral("semi;colon"), QStringLiteral("\"semi;colon\"")},
        {QStringLiteral("pipe|d"), QStringLiteral("\"pipe|d\"")},
        {QStringLiteral("tab\tbed"), QStringLiteral("\"tab\tbed\"")},
        {QStringLiteral("\"\t"), QStringLiteral("\"\"\"\t\"")},
        {QStringLiteral("a:b-c.d/e"), QStringLiteral("a:b-c.d/e")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CsvHelper::encodeField(c.field), c.written) << c.field.toStdString();
}

TEST(CsvHelper, JoinsRowsWithCrLfAndNoneAfterTheLast)
{
    // A single row has no line end. Further rows are joined by CRLF with none after the last, and
    // an empty trailing field leaves a bare comma ("c,").
    EXPECT_EQ(CsvHelper::encode({{QStringLiteral("a"), QStringLiteral("b")}}), QStringLiteral("a,b"));
    EXPECT_EQ(CsvHelper::encode({{QStringLiteral("a"), QStringLiteral("b")}, {QStringLiteral("c"), QString()}}),
              QStringLiteral("a,b\r\nc,"));
    // An empty list of rows encodes to an empty string.
    EXPECT_EQ(CsvHelper::encode({}), QString());
}

TEST(CsvHelper, RoundTripsAwkwardFields)
{
    const QList<QStringList> rows = {
        {QStringLiteral("Name"), QStringLiteral("Other")},
        {QStringLiteral("Desk, upstairs"), QStringLiteral("The \"big\" one")},
        {QStringLiteral(" leading"), QStringLiteral("trailing ")},
        {QStringLiteral("two\r\nlines"), QStringLiteral("\"")},
        {QStringLiteral("semi;colon"), QStringLiteral("")},
    };
    // The rows include a lone quote, CRLF inside a field, spaces at the edges and an empty field.
    // All must come back unchanged.
    EXPECT_EQ(decode(CsvHelper::encode(rows)), rows);
}

TEST(CsvHelper, ReadsEverySeparatorWithEveryLineEnding)
{
    const QList<QStringList> expected = {
        {QStringLiteral("Name"), QStringLiteral("Port"), QStringLiteral("Ping")},
        {QStringLiteral("Office PC"), QStringLiteral("9"), QStringLiteral("192.168.1.20")},
        {QStringLiteral("Desk, upstairs"), QStringLiteral("7"), QStringLiteral("10.0.0.2")},
    };
    // The same table is built with each separator and each line ending. Only fields holding a
    // comma are quoted, so "Desk, upstairs" is quoted in every variant.
    for (QChar separator : {u',', u';', u'\t', u'|'}) {
        for (const QString &lineEnd : {QStringLiteral("\r\n"), QStringLiteral("\r"), QStringLiteral("\n")}) {
            QStringList lines;
            for (const QStringList &row : expected) {
                QStringList fields;
                for (const QString &field : row)
                    fields.append(field.contains(u',') ? u'"' + field + u'"' : field);
                lines.append(fields.join(separator));
            }
            // The text ends with a line end after the last row, which must not produce an extra
            // row.
            const QString text = lines.join(lineEnd) + lineEnd;
            EXPECT_EQ(CsvHelper::detectSeparator(text), separator) << text.toStdString();
            EXPECT_EQ(decode(text), expected) << text.toStdString();
        }
    }
}

TEST(CsvHelper, QuotedFieldsHoldSeparatorsLineEndsAndQuotes)
{
    // A quoted field may hold a separator, CRLF and a doubled quote, and a bare "" gives an empty
    // field. The CRLF after the third field then ends the row.
    EXPECT_EQ(decode(QStringLiteral("\"a,b\",\"c\r\nd\",\"e\"\"f\"\r\ng,\"\",h")),
              (QList<QStringList>{{QStringLiteral("a,b"), QStringLiteral("c\r\nd"), QStringLiteral("e\"f")},
                                  {QStringLiteral("g"), QString(), QStringLiteral("h")}}));
}

TEST(CsvHelper, SkipsByteOrderMarkAndRowsOfEmptyFields)
{
    // The byte order mark at the start is dropped. A blank line, a row of "," and a row of two
    // empty quoted fields are each skipped as rows that hold only empty fields.
    EXPECT_EQ(
        decode(QStringLiteral("\uFEFFa,b\r\n\r\n,\n\"\",\"\"\nc,d\r\n")),
        (QList<QStringList>{{QStringLiteral("a"), QStringLiteral("b")}, {QStringLiteral("c"), QStringLiteral("d")}}));
    // Empty text decodes to no rows at all.
    EXPECT_TRUE(decode(QString()).isEmpty());
}

TEST(CsvHelper, SeparatorLine)
{
    // "b,c" survives as one field only if the sep= line wins over the comma that detection would
    // otherwise count.
    const QList<QStringList> semicolonRows = {{QStringLiteral("a"), QStringLiteral("b,c")},
                                              {QStringLiteral("d"), QStringLiteral("e")}};
    // The sep= line is honoured only in lower case, with a line end after it and exactly one
    // usable character, spaces around it allowed. An unusable line is read as data with the
    // detected separator, so "sep=;" alone splits at nothing and gives "sep=" and an empty field.
    const struct
    {
        QString text;
        QList<QStringList> rows;
    } cases[] = {
        // Sets the separator, even against what detection would pick.
        {QStringLiteral("sep=;\r\na;b,c\r\nd;e"), semicolonRows},
        {QStringLiteral("sep=;\na;b,c\nd;e"), semicolonRows},
        {QStringLiteral("sep= ; \ra;b,c\rd;e"), semicolonRows},
        {QStringLiteral("\uFEFFsep=;\r\na;b,c\r\nd;e"), semicolonRows},
        {QStringLiteral("sep=x\r\n1x2"), {{QStringLiteral("1"), QStringLiteral("2")}}},
        // Without a line end after it, or naming no single usable character, the line is data.
        {QStringLiteral("sep=;"), {{QStringLiteral("sep="), QString()}}},
        {QStringLiteral("sep=\r\na,b"), {{QStringLiteral("sep=")}, {QStringLiteral("a"), QStringLiteral("b")}}},
        {QStringLiteral("sep=ab\r\na,b"), {{QStringLiteral("sep=ab")}, {QStringLiteral("a"), QStringLiteral("b")}}},
        {QStringLiteral("sep=\"\r\na,b"), {{QStringLiteral("sep=\"")}, {QStringLiteral("a"), QStringLiteral("b")}}},
        {QStringLiteral("SEP=;\r\na,b"), {{QStringLiteral("SEP=;")}, {QStringLiteral("a"), QStringLiteral("b")}}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(decode(c.text), c.rows) << c.text.toStdString();
}

TEST(CsvHelper, DetectionScoresOccurrencesAndSteadyLines)
{
    // Five commas in one line lose to a semicolon held steadily by three lines (3 + 2 + 2).
    EXPECT_EQ(CsvHelper::detectSeparator(u"a;b,c,d,e,f,g\nh;i\nj;k"), u';');
    // Equal scores: the earlier of , ; tab | wins.
    EXPECT_EQ(CsvHelper::detectSeparator(u"a|b;c"), u';');
    // Tab and pipe score the same here. Tab comes earlier in the order , ; tab |, so tab wins.
    EXPECT_EQ(CsvHelper::detectSeparator(u"a\tb|c"), u'\t');
    // None of them: a comma.
    EXPECT_EQ(CsvHelper::detectSeparator(u"abc\ndef"), u',');
    // Only the first ten non-empty lines are scored.
    QString text;
    // Ten "a,b" lines with blank lines between them. Blank lines are not counted, so the semicolon
    // line is the eleventh non-empty line and falls past the ten that are scored.
    for (int i = 0; i < 10; ++i)
        text += QStringLiteral("a,b\n\n");
    text += QStringLiteral("a;b;c;d;e;f;g;h;i;j;k;l;m;n;o;p;q;r;s;t;u;v;w;x;y;z;1;2;3;4;5;6;7;8;9\n");
    EXPECT_EQ(CsvHelper::detectSeparator(text), u',');
}

TEST(CsvHelper, OnlyAQuoteThatOpensAFieldStartsAQuotedField)
{
    // A quote opens a quoted field only as the field's first character. Anywhere else it is kept
    // as text, so Office 27" PC reads as written and the comma after it still splits.
    const struct
    {
        QString text;
        QList<QStringList> rows;
    } cases[] = {
        {QStringLiteral("Office 27\" PC,9\r\nNext,7"),
         {{QStringLiteral("Office 27\" PC"), QStringLiteral("9")}, {QStringLiteral("Next"), QStringLiteral("7")}}},
        {QStringLiteral("a\"b\"c,\"d\"\r\ne"),
         {{QStringLiteral("a\"b\"c"), QStringLiteral("d")}, {QStringLiteral("e")}}},
        // A space before the quote: the quote is text.
        {QStringLiteral("x, \"y\",z"), {{QStringLiteral("x"), QStringLiteral(" \"y\""), QStringLiteral("z")}}},
        // After a quoted part the rest of the field is text, quotes included.
        {QStringLiteral("\"in, side\"out\"s,t"), {{QStringLiteral("in, sideout\"s"), QStringLiteral("t")}}},
        {QStringLiteral("a;\"b;c\";d"), {{QStringLiteral("a"), QStringLiteral("b;c"), QStringLiteral("d")}}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(decode(c.text), c.rows) << c.text.toStdString();
}

TEST(CsvHelper, SeparatorsInQuotedFieldsDoNotVote)
{
    // Many semicolons, pipes or tabs inside quoted fields, and line ends in them.
    EXPECT_EQ(CsvHelper::detectSeparator(u"Name,Port\r\n\"a;b;c;d;e;f\",1\r\n\"g;h;i;j;k;l\",2"), u',');
    // Quoted fields here span several lines. Their line ends do not start new lines for scoring,
    // and the semicolons inside them do not vote.
    EXPECT_EQ(CsvHelper::detectSeparator(u"Name,Ip,Port\r\nPC,\";\n;\n;\n;\",1\r\nNAS,\";\n;\n;\n;\",2"), u',');
    // A doubled quote inside a quoted field does not end it, so the pipes and tabs after it stay
    // uncounted.
    EXPECT_EQ(CsvHelper::detectSeparator(u"A,B\r\n\"|\t|\t|\t|\",1\r\n\"x\"\"|\t|\t|\",2"), u',');
    // Quoted fields in a file of another separator are passed over too.
    EXPECT_EQ(CsvHelper::detectSeparator(u"A;B;C\r\n\"1,2,3,4\";x;y\r\n\"5,6,7,8\";z;w"), u';');
    // Only quotes inside quoted fields: nothing votes, a comma is taken.
    EXPECT_EQ(CsvHelper::detectSeparator(u"\"a;b\"\n\"c;d\""), u',');
}
