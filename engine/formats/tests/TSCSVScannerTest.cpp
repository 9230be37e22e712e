/*
 * Checks how delimited text is cut into fields and how its line end is found. A scan passes over
 * the text twice: a detector is fed all of it first, and the line end it settles on goes to the
 * scanner, which takes the same pieces and reports fields and row ends to a handler. The handler
 * gathers the fields into rows, which the tests compare with literal tables or with another scan.
 * The detector is also tested alone.
 */
#include "TSCSVScanner.h"

#include "QtTestPrinters.h"

#include <gtest/gtest.h>

#include <QList>
#include <QStringList>

namespace {

using Rows = QList<QStringList>;

// Collects the fields into rows, as a sheet would hold them.
struct Collector : TSCSVScanner::Handler {
    Rows rows;
    QList<int> rowEnds;
    void field(const QString& text, int column, int row) override
    {
        // The list of rows is grown before a reference into it is taken, since an append
        // afterwards could move the rows and leave the reference dangling.
        while (rows.size() <= row)
            rows.append(QStringList());
        QStringList& line = rows[row];
        while (line.size() <= column)
            line.append(QString());
        line[column] = text;
    }
    void rowEnded(int count) override { rowEnds.append(count); }
};

Rows scan(const QString& text, QChar separator, int chunkSize, int previewRows = -1)
{
    TSCSVScanner::LineEndDetector detector;
    // The chunk size must be above zero or the loop would not advance. The last piece is cut to
    // what is left: 10 characters in chunks of 7 come as 7 and 3.
    for (qsizetype i = 0; i < text.size(); i += chunkSize)
        detector.feed(QStringView(text).sliced(i, std::min<qsizetype>(chunkSize, text.size() - i)));
    Collector collector;
    TSCSVScanner scanner(separator, detector.lineEnd(), &collector, previewRows);
    // A false return ends the loop early. finish() is called either way, because a last field
    // without a line end is known to be complete only when the text is over.
    for (qsizetype i = 0; i < text.size(); i += chunkSize)
        if (!scanner.feed(QStringView(text).sliced(i, std::min<qsizetype>(chunkSize, text.size() - i))))
            break;
    scanner.finish();
    return collector.rows;
}

struct Case {
    const char* name;
    QString input;
    QChar separator;
    Rows expected;
};

} // namespace

// Every case gives the same rows whether the text comes whole or one character at a time,
// so fields, quotes, escapes and two-character line ends may be split across chunks.
TEST(TSCSVScanner, FieldsQuotesFormulasAndLineEnds)
{
    // An example of the quote rules: the six quotes of "doubled quotes only" are an outer pair
    // around two doubled ones, so the field is two quotes, and the pair after the comma is an
    // empty field.
    const QList<Case> cases = {
        {"quoted separator", "a,\"b,c\",d\n", u',', {{"a", "b,c", "d"}}},
        {"quoted line end", "\"x\ny\"\n", u',', {{"x\ny"}}},
        {"doubled quotes before a separator", "\"He said \"\"hi\"\", then left\",z", u',', {{"He said \"hi\", then left", "z"}}},
        {"doubled quotes only", "\"\"\"\"\"\",\"\"", u',', {{"\"\"", ""}}},
        {"unquoted doubled quotes", "a\"\"b,c", u',', {{"a\"b", "c"}}},
        {"unquoted backslash escapes", "it\\'s,\\\"q\\\"", u',', {{"it's", "\"q\""}}},
        {"backslash in quotes is itself", "\"C:\\\",x", u',', {{"C:\\", "x"}}},
        {"text after the closing quote", "\"ab\"cd,e", u',', {{"abcd", "e"}}},
        {"formula keeps separators in parentheses", "=SUM(A1;B1);5\n", u';', {{"=SUM(A1;B1)", "5"}}},
        {"line end ends an open formula", "=SUM(1;(2\n3;4\n", u';', {{"=SUM(1;(2"}, {"3", "4"}}},
        {"depth never goes below zero", "=1)),2\n", u',', {{"=1))", "2"}}},
        {"formula unchanged by quote escapes", "=IF(A1=\"\";1;2);x", u';', {{"=IF(A1=\"\";1;2)", "x"}}},
        {"last field without line end", "a,b\nc", u',', {{"a", "b"}, {"c"}}},
        {"last formula ends in a parenthesis", "a\n=(1)", u',', {{"a"}, {"=(1)"}}},
        {"last quoted field", "a\n\"q\"", u',', {{"a"}, {"q"}}},
        {"unterminated quote keeps the rest", "a\n\"q,r\nz", u',', {{"a"}, {"q,r\nz"}}},
        {"quote as the last character", "a,\"", u',', {{"a", ""}}},
        {"crlf", "a,b\r\nc,d\r\n", u',', {{"a", "b"}, {"c", "d"}}},
        {"cr", "a,b\rc,d\r", u',', {{"a", "b"}, {"c", "d"}}},
        {"lone line feed in a crlf text", "a\r\nb\nc\r\n", u',', {{"a"}, {"b"}, {"c"}}},
        {"lone return in a crlf text takes nothing along", "a\rb\r\nc", u',', {{"a"}, {"b"}, {"c"}}},
        {"empty row and empty field", "a\n\nb,,c\n", u',', {{"a"}, {""}, {"b", "", "c"}}},
        {"line feed in a return text is content", "a\rb\nc", u',', {{"a"}, {"b\nc"}}},
        {"blanks are kept", " a , b \n", u',', {{" a ", " b "}}},
    };
    for (const Case& k : cases) {
        for (int chunk : {1000, 1}) {
            SCOPED_TRACE(std::string(k.name) + " chunk " + std::to_string(chunk));
            EXPECT_EQ(scan(k.input, k.separator, chunk), k.expected);
        }
    }
}

TEST(TSCSVScanner, CrlfAndLfGiveTheSameRows)
{
    const QString lf = "x,\"a\nb\",=F(1,2)\n\n1,2\n";
    QString crlf = lf;
    crlf.replace("\n", "\r\n");
    Rows expected = scan(lf, u',', 7);
    expected[0][1] = "a\r\nb"; // a quoted line end is content, kept as written
    EXPECT_EQ(scan(crlf, u',', 7), expected);
    // The comparison above would also hold if both scans lost the same rows, so the count is
    // checked too: the row with the quoted break, the empty row and 1,2.
    EXPECT_EQ(expected.size(), 3);
}

TEST(TSCSVScanner, PreviewReadsExactlyThatManyRows)
{
    // A chunk of 16 holds four lines like 0,x with their line ends, so the fifth row ends inside
    // the second chunk and the limit has to work in the middle of a piece.
    QString text;
    for (int i = 0; i < 100; ++i)
        text += QString::number(i) + ",x\n";
    EXPECT_EQ(scan(text, u',', 16, 5).size(), 5);
    EXPECT_EQ(scan(text, u',', 16, 5).last(), QStringList({"4", "x"}));
    // Neither zero nor a negative count is a limit: both read the whole text.
    EXPECT_EQ(scan(text, u',', 16, 0).size(), 100);
    EXPECT_EQ(scan(text, u',', 16, -1).size(), 100);
}

TEST(TSCSVScanner, LineEndAndLineCount)
{
    struct LineCase {
        QString text;
        QString end;
        qint64 lines;
    };
    // A line end that closes the text opens no further line, a lone return in a "\r\n" text still
    // counts as one, and an empty text has one line and the end "\n".
    for (const LineCase& k : {LineCase{"a\nb\nc", "\n", 3}, LineCase{"a\r\nb\rc\r\n", "\r\n", 3},
                              LineCase{"a\rb\r", "\r", 3}, LineCase{"", "\n", 1}}) {
        TSCSVScanner::LineEndDetector detector;
        // A pair split between two chunks still counts.
        for (const QChar c : k.text)
            detector.feed(QStringView(&c, 1));
        EXPECT_EQ(detector.lineEnd(), k.end) << k.text.toStdString();
        EXPECT_EQ(detector.lineCount(), k.lines) << k.text.toStdString();
    }
}
