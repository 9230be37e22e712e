// One table of inputs under the American, German and internal dictionaries: the class of
// the node each gives and its formula text in that dictionary. Cell input unless the row
// says otherwise ("criterion": a formula body read for criteria; "lenient": the lenient
// date reader).

#include "TSParserTestSupport.h"

#include "TSDocument.h"
#include "TSLocale.h"
#include "TSParser.h"

#include <gtest/gtest.h>

using namespace parsertest;

namespace {

// Selects which parser call reads the input. Cell takes what is typed into a cell, where "=" opens
// a formula. Criterion takes a bare formula body, where a leading "=" is a comparison without a
// left side. Lenient looks for a date or time and accepts other text after it.
enum class Read { Cell, Criterion, Lenient };

// One expectation. The fields are filled by position, so their order must match the rows of the
// table.
struct Row {
    // Used for reading the input and for writing the result, so one input can have a row per
    // dictionary: "1,2345" is 12345 in en_US and keeps its comma as a decimal sign in de_DE.
    const char* locale;
    Read read;
    // Passed on unchanged, with its "=" where it has one.
    const char* input;
    // The class of the topmost node, which is the operator joined last. "=1+2*3" must be TSExprAdd
    // because the product was joined first, and "=-2^2" must be TSExprPow because the sign was.
    // "nil" stands for no node at all.
    const char* kind;
    // The text written back from the node, not an echo of the input: "A1..B2" returns as A1:B2,
    // "<>0" as !=0, grouping signs vanish, and arguments are separated by ";" however they were
    // typed. It is empty when there is no node.
    const char* text;
};

// Short names for the scoped values, so that each row of the table stays on one line.
constexpr Read Cell = Read::Cell;
// In these rows the left operand may be missing: ">=5" gives a comparison whose text begins with
// its operator.
constexpr Read Criterion = Read::Criterion;
// A missing day becomes the first of the month, so "2007/5" is 05/01/2007. A number alone, such as
// "12", is neither date nor time and gives no node.
constexpr Read Lenient = Read::Lenient;

// Input that makes no formula is kept as a string, with its "=" when the body gave nothing
// ("=A:A"), without it when the body itself reads as text ("=1,2" gives 1,2). In a call the
// longest run that reads as a number wins: in "1,234,5" the comma before 234 groups, giving 1234,
// and the one before the single 5 separates. A group cannot follow a leading zero, so "0,001" is
// text in en_US but a decimal in de_DE.
const Row Rows[] = {
    // Precedence: power, products, sums, concatenation, comparisons, each from left to right.
    {"en_US", Cell, "=1+2*3", "TSExprAdd", "1+2*3"},
    {"de_DE", Cell, "=1+2*3", "TSExprAdd", "1+2*3"},
    {"Internal", Cell, "=1+2*3", "TSExprAdd", "1+2*3"},
    {"en_US", Cell, "=2^3^2", "TSExprPow", "2^3^2"},
    {"de_DE", Cell, "=2^3^2", "TSExprPow", "2^3^2"},
    {"Internal", Cell, "=2^3^2", "TSExprPow", "2^3^2"},
    {"en_US", Cell, "=-2^2", "TSExprPow", "-2^2"},
    {"de_DE", Cell, "=-2^2", "TSExprPow", "-2^2"},
    {"Internal", Cell, "=-2^2", "TSExprPow", "-2^2"},
    {"en_US", Cell, "=10-4-3", "TSExprSub", "10-4-3"},
    {"de_DE", Cell, "=10-4-3", "TSExprSub", "10-4-3"},
    {"Internal", Cell, "=10-4-3", "TSExprSub", "10-4-3"},
    {"Internal", Cell, "=(1+2)*3", "TSExprMul", "(1+2)*3"},
    {"Internal", Cell, "=-(1+2)*3^2", "TSExprMul", "-(1+2)*3^2"},
    {"Internal", Cell, "=1<2=TRUE()", "TSExprEqual", "1<2=TRUE()"},
    {"Internal", Cell, "=2^-2", "TSExprPow", "2^-2"},
    {"Internal", Cell, "=1--1", "TSExprSub", "1--1"},
    {"Internal", Cell, "=1---1", "TSExprSub", "1---1"},
    {"Internal", Cell, "=--1", "TSExprMinus", "--1"},
    {"Internal", Cell, "=1&2", "TSExprConcat", "1&2"},
    {"Internal", Cell, "=\"a\"&\"b\"", "TSExprConcat", "\"a\"&\"b\""},
    {"Internal", Cell, "=50%*2", "TSExprMul", "50%*2"},
    // A formula that reads as a date is one (month-day-year only).
    {"en_US", Cell, "=8/4/2", "TSExprDate", "08/04/2002"},
    {"de_DE", Cell, "=8/4/2", "TSExprDiv", "8/4/2"},

    // Ranges and sheets.
    {"en_US", Cell, "=A1:B2", "TSExprRangeReference", "A1:B2"},
    {"de_DE", Cell, "=A1:B2", "TSExprRangeReference", "A1:B2"},
    {"Internal", Cell, "=A1..B2", "TSExprRangeReference", "A1:B2"},
    {"Internal", Cell, "=$A$1:B$2", "TSExprRangeReference", "$A$1:B$2"},
    {"Internal", Cell, "=SUM(A1:A3;1)", "TSFuncSum", "SUM(A1:A3;1)"},
    {"en_US", Cell, "='Sheet 2'!A1", "TSExprReference", "'Sheet 2'!A1"},
    {"de_DE", Cell, "='Sheet 2'!A1", "TSExprReference", "'Sheet 2'!A1"},
    {"Internal", Cell, "='Sheet 2'!A1", "TSExprReference", "'Sheet 2'!A1"},
    {"Internal", Cell, "=\"Sheet 2\"!B3", "TSExprReference", "'Sheet 2'!B3"},
    {"en_US", Cell, "=2007!A1", "TSExprReference", "'2007'!A1"},
    {"de_DE", Cell, "=2007!A1", "TSExprReference", "'2007'!A1"},
    {"Internal", Cell, "=2007!A1", "TSExprReference", "'2007'!A1"},
    {"Internal", Cell, "=Sheet2!A1:B2", "TSExprRangeReference", "Sheet2!A1:B2"},
    {"Internal", Cell, "=sheet2!A1", "TSExprReference", "Sheet2!A1"},
    {"Internal", Cell, "=-Sheet2!A1", "TSExprMinus", "-Sheet2!A1"},
    {"Internal", Cell, "=Nosuchsheet!A1", "TSExprString", "=Nosuchsheet!A1"},

    // Whole rows and columns are no references: the input stays text, or two numbers
    // around ":" are a time.
    {"en_US", Cell, "=A:A", "TSExprString", "=A:A"},
    {"de_DE", Cell, "=A:A", "TSExprString", "=A:A"},
    {"Internal", Cell, "=$A:$B", "TSExprString", "=$A:$B"},
    {"Internal", Cell, "=A1:A", "TSExprString", "=A1:A"},
    {"en_US", Cell, "=1:1", "TSExprTime", "1:01:00 AM"},
    {"de_DE", Cell, "=1:1", "TSExprTime", "01:01:00"},
    {"Internal", Cell, "=1:1", "TSExprTime", "1:01:00"},
    {"Internal", Cell, "=A1+1:30", "TSExprAdd", "A1+1:30:00"},
    {"Internal", Cell, "=1:A1", "TSExprString", "=1:A1"},

    // Criteria: an operator with nothing on its left.
    {"en_US", Criterion, ">=5", "TSExprGreaterThanOrEqual", ">=5"},
    {"de_DE", Criterion, ">=5", "TSExprGreaterThanOrEqual", ">=5"},
    {"Internal", Criterion, ">=5", "TSExprGreaterThanOrEqual", ">=5"},
    {"en_US", Criterion, "*2", "TSExprMul", "*2"},
    {"de_DE", Criterion, "*2", "TSExprMul", "*2"},
    {"Internal", Criterion, "*2", "TSExprMul", "*2"},
    {"Internal", Criterion, ">5", "TSExprGreaterThan", ">5"},
    {"Internal", Criterion, "<>0", "TSExprNotEqual", "!=0"},
    {"Internal", Criterion, "=5", "TSExprEqual", "=5"},
    {"Internal", Criterion, "<=\"b\"", "TSExprLessThanOrEqual", "<=\"b\""},
    {"de_DE", Criterion, ">0,5", "TSExprGreaterThan", ">0,5"},
    {"Internal", Criterion, "!5", "nil", ""},

    // Number grouping and decimals.
    {"en_US", Cell, "1,2345", "TSExprNumber", "12345"},
    {"de_DE", Cell, "1,2345", "TSExprNumber", "1,2345"},
    {"Internal", Cell, "1,2345", "TSExprNumber", "12345"},
    {"en_US", Cell, "0,001", "TSExprString", "0,001"},
    {"de_DE", Cell, "0,001", "TSExprNumber", "0,001"},
    {"Internal", Cell, "0,001", "TSExprString", "0,001"},
    {"en_US", Cell, "=1,2345+1", "TSExprAdd", "12345+1"},
    {"de_DE", Cell, "=1,2345+1", "TSExprAdd", "1,2345+1"},
    {"Internal", Cell, "=1,2345+1", "TSExprAdd", "12345+1"},
    {"en_US", Cell, "=0,001+1", "TSExprString", "=0,001+1"},
    {"de_DE", Cell, "=0,001+1", "TSExprAdd", "0,001+1"},
    {"Internal", Cell, "=0,001+1", "TSExprString", "=0,001+1"},
    {"en_US", Cell, "1,234.5", "TSExprNumber", "1234.5"},
    {"de_DE", Cell, "1.234,5", "TSExprNumber", "1234,5"},
    {"de_DE", Cell, "1,234.5", "TSExprString", "1,234.5"},
    {"de_DE", Cell, "=SUM(1,5;2)", "TSFuncSum", "SUM(1,5;2)"},
    // Between arguments, a "," that cannot belong to the number before it separates; a run
    // that reads as a number whole stays one.
    {"en_US", Cell, "=SUM(1,5;2)", "TSFuncSum", "SUM(1;5;2)"},
    {"en_US", Cell, "=SUM(1,2,3)", "TSFuncSum", "SUM(1;2;3)"},
    {"en_US", Cell, "=ROUND(3.14159,2)", "TSFuncRound", "ROUND(3.14159;2)"},
    {"en_US", Cell, "=IF(A1>5,\"big\",\"small\")", "TSFuncIf", "IF(A1>5;\"big\";\"small\")"},
    {"en_US", Cell, "=IF(A1>5, \"big\", \"small\")", "TSFuncIf", "IF(A1>5;\"big\";\"small\")"},
    {"en_US", Cell, "=SUM(1,234)", "TSFuncSum", "SUM(1234)"},
    {"en_US", Cell, "=SUM(1,234,567.5)", "TSFuncSum", "SUM(1234567.5)"},
    {"en_US", Cell, "=SUM(1,234,5)", "TSFuncSum", "SUM(1234;5)"},
    {"en_US", Cell, "=SUM(1,2345)", "TSFuncSum", "SUM(12345)"},
    {"en_US", Cell, "=SUM(1.5,2.25)", "TSFuncSum", "SUM(1.5;2.25)"},
    {"en_US", Cell, "=SUM(-1,2)", "TSFuncSum", "SUM(-1;2)"},
    {"en_US", Cell, "=SUM(1,2%)", "TSFuncSum", "SUM(1;2%)"},
    {"en_US", Cell, "=SUM(1,2E3)", "TSFuncSum", "SUM(12E3)"},
    {"en_US", Cell, "=SUM((1),2)", "TSFuncSum", "SUM((1);2)"},
    {"en_US", Cell, "=SUM(\"1\",2)", "TSFuncSum", "SUM(\"1\";2)"},
    {"en_US", Cell, "=SUM(A1,2)", "TSFuncSum", "SUM(A1;2)"},
    {"en_US", Cell, "=MAX(1,SUM(2,3),4)", "TSFuncMax", "MAX(1;SUM(2;3);4)"},
    {"en_US", Cell, "=1,2", "TSExprString", "1,2"},
    {"de_DE", Cell, "=SUM(1,2,3)", "TSFuncSum", "SUM(1,2;3)"},
    {"Internal", Cell, "=SUM(1,2,3)", "TSFuncSum", "SUM(1;2;3)"},
    {"Internal", Cell, "50%", "TSExprPercent", "50%"},
    {"Internal", Cell, "1e5", "TSExprScientific", "1E5"},
    {"Internal", Cell, "-5", "TSExprNumber", "-5"},

    // Strict dates: the pivot 29 puts 00 to 29 in this century, 30 to 99 in the last.
    {"en_US", Cell, "1/2/29", "TSExprDate", "01/02/2029"},
    {"en_US", Cell, "1/2/30", "TSExprDate", "01/02/1930"},
    {"Internal", Cell, "1/2/29", "TSExprDate", "01/02/2029"},
    {"Internal", Cell, "1/2/30", "TSExprDate", "01/02/1930"},
    {"de_DE", Cell, "2.1.29", "TSExprDate", "02.01.2029"},
    {"de_DE", Cell, "2.1.30", "TSExprDate", "02.01.1930"},
    {"de_DE", Cell, "1/2/29", "TSExprString", "1/2/29"},
    {"en_US", Cell, "2.1.29", "TSExprString", "2.1.29"},
    {"en_US", Cell, "2/30/2007", "TSExprString", "2/30/2007"},
    {"en_US", Cell, "1/15/2007 10:30", "TSExprDate", "01/15/2007, 10:30:00 AM"},
    {"Internal", Cell, "1/15/2007 10:30", "TSExprDate", "01/15/2007 10:30:00"},
    {"de_DE", Cell, "15.1.2007 10:30", "TSExprDate", "15.01.2007, 10:30:00"},
    {"en_US", Cell, "10:30", "TSExprTime", "10:30:00 AM"},
    {"de_DE", Cell, "10:30", "TSExprTime", "10:30:00"},
    {"Internal", Cell, "10:30", "TSExprTime", "10:30:00"},
    {"Internal", Cell, "25:00", "TSExprTime", "25:00:00"},
    {"Internal", Cell, "-1:30", "TSExprTime", "-1:30:00"},
    {"Internal", Cell, "1:30.5", "TSExprTime", "0:01:30.5"},
    {"de_DE", Cell, "10:30:15,5", "TSExprTime", "10:30:15,5"},

    // Lenient dates inside text.
    {"en_US", Lenient, "2007/5", "TSExprDate", "05/01/2007"},
    {"en_US", Lenient, "1/2/30 and more", "TSExprDate", "01/02/1930"},
    {"de_DE", Lenient, "1/2/29", "TSExprDate", "01.02.2029"},
    {"de_DE", Lenient, "24.12.29", "TSExprDate", "24.12.2029"},
    {"de_DE", Lenient, "24.12.30", "TSExprDate", "24.12.1930"},
    {"de_DE", Lenient, "5.2007", "TSExprDate", "01.05.2007"},
    {"Internal", Lenient, "1/2/2007 10:30 x", "TSExprDate", "01/02/2007 10:30:00"},
    {"Internal", Lenient, "10:30:15.5", "TSExprTime", "10:30:15.5"},
    {"Internal", Lenient, "12", "nil", ""},

    // The other kinds of input.
    {"Internal", Cell, "TRUE", "TSExprBoolean", "TRUE"},
    {"Internal", Cell, "#DIV/0!", "TSExprDivisionNull", "#DIV/0!"},
    {"Internal", Cell, "12abc", "TSExprString", "12abc"},
    {"Internal", Cell, "'abc", "TSExprString", "'abc"},
};

// "Internal" is this table's own word, not a locale identifier, so it is answered here; other
// names go to the lookup by identifier.
const QVariantMap& dictionary(const QString& name)
{
    return name == "Internal" ? TSLocale::internalLocale() : TSLocale::localeWithLocaleIdentifier(name);
}

} // namespace

TEST(TSParserTableTest, KindAndTextOfEachInput)
{
    // The parsers below keep its address, so it is created outside the loop. The rows rely on
    // these names: 2007 and Sheet 2 must exist to be read as sheets, and Nosuchsheet must not.
    SheetsFactory factory({"Sheet1", "Sheet2", "Sheet 2", "2007"});
    // The sheet the formulas stand on, Sheet1. References to other sheets keep their sheet name in
    // the text.
    TSSheet* sheet = factory.sheet(0);
    for (const Row& row : Rows) {
        // The same dictionary builds the parser and later prints the node. With two different
        // ones, a German "1,5" could be read correctly and still come back with another decimal
        // sign.
        const QVariantMap& locale = dictionary(row.locale);
        TSParser parser(locale);
        parser.setReferenceFactory(&factory);
        // Starts empty, and stays so when a reader finds nothing; this is what the "nil" rows
        // expect.
        Ref<TSExpression> node;
        // Names each value of Read and has no default, so a new kind of reading needs its own case
        // here or its rows would be checked against an empty node.
        switch (row.read) {
        case Read::Cell:
            // Leaves the two flags at their defaults, as for typed cell input, where plain
            // numbers, dates and words are as welcome as formulas.
            node = parser.parseExpression(row.input, sheet);
            break;
        case Read::Criterion:
            // The last argument asks for an expression, which lets an operator stand without a
            // left operand; without it a text like ">5" would not become a comparison.
            node = parser.parseExpression(row.input, sheet, false, true);
            break;
        case Read::Lenient:
            // Takes no sheet, since a date cannot refer to cells, but needs the date offset that
            // the document uses by default.
            node = parser.parseDateFromString(row.input, TSDocument::DefaultDateOffset);
            break;
        }
        // Without a node there is no class to ask for, so the check must come before the call; the
        // text below is guarded in the same way.
        const QString kind = node ? node->archiveClassName() : QStringLiteral("nil");
        // Some platform data set the day period off with a narrow no-break space.
        const QString text = node ? node->descriptionWithLocale(locale).replace(QChar(0x202F), u' ') : QString();
        // Dictionary and input are printed because the same input occurs under several
        // dictionaries. EXPECT keeps the loop going, so one run lists every row that differs.
        EXPECT_EQ(kind.toStdString(), row.kind) << row.locale << " " << row.input;
        // Checked apart from the class, since a node of the right class can still hold a wrong
        // value: "1/2/29" and "1/2/30" are both TSExprDate, but lie in 2029 and 1930.
        EXPECT_EQ(text.toStdString(), row.text) << row.locale << " " << row.input;
    }
}
