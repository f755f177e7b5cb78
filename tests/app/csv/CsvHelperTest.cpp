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
        {QStringLiteral("semi;colon|pipe\ttab"), QStringLiteral("semi;colon|pipe\ttab")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CsvHelper::encodeField(c.field), c.written) << c.field.toStdString();
}

TEST(CsvHelper, JoinsRowsWithCrLfAndNoneAfterTheLast)
{
    EXPECT_EQ(CsvHelper::encode({{QStringLiteral("a"), QStringLiteral("b")}}), QStringLiteral("a,b"));
    EXPECT_EQ(CsvHelper::encode({{QStringLiteral("a"), QStringLiteral("b")}, {QStringLiteral("c"), QString()}}),
              QStringLiteral("a,b\r\nc,"));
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
    EXPECT_EQ(decode(CsvHelper::encode(rows)), rows);
}

TEST(CsvHelper, ReadsEverySeparatorWithEveryLineEnding)
{
    const QList<QStringList> expected = {
        {QStringLiteral("Name"), QStringLiteral("Port"), QStringLiteral("Ping")},
        {QStringLiteral("Office PC"), QStringLiteral("9"), QStringLiteral("192.168.1.20")},
        {QStringLiteral("Desk, upstairs"), QStringLiteral("7"), QStringLiteral("10.0.0.2")},
    };
    for (QChar separator : {u',', u';', u'\t', u'|'}) {
        for (const QString &lineEnd : {QStringLiteral("\r\n"), QStringLiteral("\r"), QStringLiteral("\n")}) {
            QStringList lines;
            for (const QStringList &row : expected) {
                QStringList fields;
                for (const QString &field : row)
                    fields.append(field.contains(u',') ? u'"' + field + u'"' : field);
                lines.append(fields.join(separator));
            }
            const QString text = lines.join(lineEnd) + lineEnd;
            EXPECT_EQ(CsvHelper::detectSeparator(text), separator) << text.toStdString();
            EXPECT_EQ(decode(text), expected) << text.toStdString();
        }
    }
}

TEST(CsvHelper, QuotedFieldsHoldSeparatorsLineEndsAndQuotes)
{
    EXPECT_EQ(decode(QStringLiteral("\"a,b\",\"c\r\nd\",\"e\"\"f\"\r\ng,\"\",h")),
              (QList<QStringList>{{QStringLiteral("a,b"), QStringLiteral("c\r\nd"), QStringLiteral("e\"f")},
                                  {QStringLiteral("g"), QString(), QStringLiteral("h")}}));
}

TEST(CsvHelper, SkipsByteOrderMarkAndRowsOfEmptyFields)
{
    EXPECT_EQ(decode(QStringLiteral("\uFEFFa,b\r\n\r\n,\n\"\",\"\"\nc,d\r\n")),
              (QList<QStringList>{{QStringLiteral("a"), QStringLiteral("b")}, {QStringLiteral("c"), QStringLiteral("d")}}));
    EXPECT_TRUE(decode(QString()).isEmpty());
}

TEST(CsvHelper, SeparatorLine)
{
    const QList<QStringList> semicolonRows = {{QStringLiteral("a"), QStringLiteral("b,c")},
                                              {QStringLiteral("d"), QStringLiteral("e")}};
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
        {QStringLiteral("sep=\"\r\na,b"), {{QStringLiteral("sep=\r\na,b")}}},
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
    EXPECT_EQ(CsvHelper::detectSeparator(u"a\tb|c"), u'\t');
    // None of them: a comma.
    EXPECT_EQ(CsvHelper::detectSeparator(u"abc\ndef"), u',');
    // Only the first ten non-empty lines are scored.
    QString text;
    for (int i = 0; i < 10; ++i)
        text += QStringLiteral("a,b\n\n");
    text += QStringLiteral("a;b;c;d;e;f;g;h;i;j;k;l;m;n;o;p;q;r;s;t;u;v;w;x;y;z;1;2;3;4;5;6;7;8;9\n");
    EXPECT_EQ(CsvHelper::detectSeparator(text), u',');
}
