// INDIRECT and SHEET in a workbook of three sheets, with formulas typed into cells.

#include "TSFunctionTestSupport.h"

#include "TSReferenceFactory.h"
#include "TSReferenceFunctions.h"

#include <QCoreApplication>

using namespace functiontest;

namespace {

// Three sheets; the first is the function sheet's.
class Workbook : public FunctionSheet {
public:
    Workbook()
    {
        document()->addSheet(sheet());
        for (const char* name : {"Sheet2", "Sheet3"}) {
            Ref<TSSheet> added = makeRef<TSSheet>(QString::fromLatin1(name));
            document()->addSheet(added.get());
            m_others.append(added);
        }
    }
    ~Workbook()
    {
        for (const Ref<TSSheet>& other : m_others)
            other->close();
        document()->close();
    }
    TSSheet* other(int index) const { return m_others.at(index).get(); }

private:
    QList<Ref<TSSheet>> m_others;
};

// Cell references come from the parser's reference factory.
bool referencesAvailable()
{
    return TSReferenceFactory::defaultFactory() != nullptr;
}

// Lets the rebuilds that evaluation handed on run.
void settle()
{
    QCoreApplication::processEvents();
}

} // namespace

TEST(TSFuncIndirect, FollowsTheNamedCell)
{
    if (!referencesAvailable())
        GTEST_SKIP() << "cell references are not in the parser yet";
    Workbook book;
    book.enter("7", 1, 1);
    TSCell* formula = book.enter("=INDIRECT(\"B2\")", 0, 0);
    EXPECT_EQ(outcomeOf(formula), "7");
    book.enter("8", 1, 1);
    EXPECT_EQ(outcomeOf(formula), "8");

    // A text that changes switches the observation.
    book.enter("B2", 3, 0);
    TSCell* indirect = book.enter("=INDIRECT(D1)", 4, 0);
    book.enter("5", 2, 2);
    EXPECT_EQ(outcomeOf(indirect), "8");
    book.enter("C3", 3, 0);
    EXPECT_EQ(outcomeOf(indirect), "5");
    settle();
    book.enter("6", 2, 2);
    EXPECT_EQ(outcomeOf(indirect), "6");
    book.enter("9", 1, 1);
    EXPECT_EQ(outcomeOf(indirect), "6");
    EXPECT_EQ(outcomeOf(formula), "9");
}

TEST(TSFuncIndirect, TextsAndSheets)
{
    if (!referencesAvailable())
        GTEST_SKIP() << "cell references are not in the parser yet";
    Workbook book;
    book.enter("1", 0, 0);
    book.other(0)->setCellContent("2", 0, 0);
    expectTable(book, {
        {"=INDIRECT(\"a1\")", "1"},
        {"=INDIRECT(\"A1:B2\")", "1"},
        {"=INDIRECT(\"$A$1\")", "1"},
        {"=INDIRECT(\"sheet2!A1\")", "2"},
        {"=INDIRECT(\"Nowhere!A1\")", "#REF!"},
        {"=INDIRECT(42)", "#REF!"},
        {"=INDIRECT(\"A\")", "#REF!"},
        {"=INDIRECT(\"A0\")", "#REF!"},
        {"=INDIRECT(1/0)", "#REF!"},
        {"=ISBLANK(INDIRECT(\"Z99\"))", "FALSE"},
        {"=INDIRECT(\"Z99\")", "0"},
        {"=INDIRECT()", "#ARG!"},
    });
}

TEST(TSFuncIndirect, KeepsResolvingWhenSheetsAreRenamed)
{
    if (!referencesAvailable())
        GTEST_SKIP() << "cell references are not in the parser yet";
    Workbook book;
    book.enter("3", 1, 1);
    TSCell* own = book.enter("=INDIRECT(\"B2\")", 0, 0);
    book.sheet()->setName("Renamed");
    book.enter("4", 1, 1);
    EXPECT_EQ(outcomeOf(own), "4");

    book.other(1)->setCellContent("5", 1, 1);
    TSCell* named = book.enter("=INDIRECT(\"Later!B2\")", 0, 1);
    EXPECT_EQ(outcomeOf(named), "#REF!");
    book.other(1)->setName("Later");
    EXPECT_EQ(outcomeOf(named), "5");
    book.other(1)->setCellContent("6", 1, 1);
    EXPECT_EQ(outcomeOf(named), "6");
    book.other(1)->setName("Gone");
    EXPECT_EQ(outcomeOf(named), "#REF!");
}

TEST(TSFuncSheet, PositionsFollowMoves)
{
    Workbook book;
    TSCell* own = book.enter("=SHEET()", 0, 0);
    EXPECT_EQ(outcomeOf(own), "1");
    book.document()->moveSheetFromIndex(0, 3); // to the end
    EXPECT_EQ(outcomeOf(own), "3");
    book.document()->moveSheetFromIndex(2, 0);
    EXPECT_EQ(outcomeOf(own), "1");
    expectTable(book, {{"=SHEET(1)", "#ARG!"}, {"=SHEET(1;2)", "#ARG!"}});

    if (!referencesAvailable())
        GTEST_SKIP() << "cell references are not in the parser yet";
    expectTable(book, {
        {"=SHEET(Sheet3!A1)", "3"},
        {"=SHEET(A1:B2)", "#ARG!"},
    });
    TSCell* third = book.enter("=SHEET(Sheet3!A1)", 0, 1);
    book.document()->moveSheetFromIndex(2, 0);
    EXPECT_EQ(outcomeOf(third), "1");
    EXPECT_EQ(outcomeOf(own), "2");
}

// A text naming a block gives every cell of it to each function that takes ranges, exactly as
// the block typed as a range does.
TEST(TSFuncIndirect, ABlockReadsAsTheRangeItNames)
{
    if (!referencesAvailable())
        GTEST_SKIP() << "cell references are not in the parser yet";
    Workbook book;
    const char* const columnA[] = {"-100000", "20000", "abc", "", "40000", "50000"};
    const char* const columnB[] = {"3", "4", "TRUE", "7", "2", "4"};
    for (int r = 0; r < 6; ++r) {
        book.enter(columnA[r], 0, 1 + r);
        book.enter(columnB[r], 1, 1 + r);
    }
    book.other(0)->setCellContent("5", 0, 0);
    book.other(0)->setCellContent("6", 0, 1);
    const char* const calls[] = {
        "SUM(%1)", "PRODUCT(%2)", "AVERAGE(%1)", "COUNT(%1)", "COUNTA(%1)", "COUNTBLANK(%1)", "MAX(%1)", "MIN(%1)",
        "MEDIAN(%2)", "MODE(%2)", "DEVSQ(%2)", "STDEV(%2)", "STDEVP(%2)", "LARGE(%2;2)", "SMALL(%2;2)", "RANK(4;%2)",
        "NPV(10%;%3)", "IRR(%3)", "COUNTIF(%1;\">10\")", "SUMIF(%2;\">3\")", "SUMIF(%4;\">3\";%3)",
        "SUMPRODUCT(%3;%4)", "INDEX(%1;2;2)", "INDEX(%2;3)", "MATCH(7;%2;0)", "VLOOKUP(20000;%1;2;0)",
        "HLOOKUP(3;%5;1)", "CONCATENATE(%2)", "AND(%2)", "OR(%2)", "SUM(%6)",
    };
    const QStringList ranges{"A2:B7", "B2:B7", "A2:A7", "B2:B7", "B2:B3", "Sheet2!A1:A2"};
    for (const char* call : calls) {
        QString typed = QString::fromLatin1(call);
        QString indirect = typed;
        for (int i = ranges.size() - 1; i >= 0; --i) {
            typed.replace(QStringLiteral("%%1").arg(i + 1), ranges[i]);
            indirect.replace(QStringLiteral("%%1").arg(i + 1), QStringLiteral("INDIRECT(\"%1\")").arg(ranges[i]));
        }
        const QString expected = book.result(u'=' + typed);
        EXPECT_EQ(book.result(u'=' + indirect), expected) << indirect.toStdString();
    }
    // The issue's own figure: the cash flows of the block, not its first cell alone.
    book.enter("-100000", 0, 1);
    for (int r = 2; r < 6; ++r)
        book.enter(QString::number(30000), 0, r);
    TSCell* npv = book.enter("=NPV(10%;INDIRECT(\"A2:A6\"))", 3, 0);
    EXPECT_EQ(outcomeOf(npv), book.result("=NPV(10%;A2:A6)"));
    EXPECT_NE(outcomeOf(npv), book.result("=NPV(10%;A2)"));
    // The formula follows every cell of the block.
    TSCell* sum = book.enter("=SUM(INDIRECT(\"A2:A6\"))", 3, 1);
    EXPECT_EQ(outcomeOf(sum), "20000");
    book.enter("40000", 0, 4);
    EXPECT_EQ(outcomeOf(sum), "30000");
    settle();
    book.enter("10000", 0, 5);
    EXPECT_EQ(outcomeOf(sum), "10000");
}

// With a second argument FALSE the text is read in the R1C1 form: absolute and relative rows
// and columns, blocks, whole rows and columns, other sheets.
TEST(TSFuncIndirect, TheR1C1Form)
{
    if (!referencesAvailable())
        GTEST_SKIP() << "cell references are not in the parser yet";
    Workbook book;
    book.enter("13", 0, 12);   // A13
    book.enter("1", 0, 0);     // A1
    book.enter("2", 1, 0);     // B1
    book.enter("3", 0, 1);     // A2
    book.enter("4", 1, 1);     // B2
    book.enter("7", 19, 199);  // T200, above and left of the cell the cases are typed in (U201)
    book.enter("8", 22, 200);  // W201
    book.other(0)->setCellContent("5", 0, 0);
    book.other(1)->setName("My 'Sheet'");
    book.other(1)->setCellContent("6", 2, 1);
    expectTable(book, {
        {"=INDIRECT(\"R13C1\";FALSE())", "13"},
        {"=INDIRECT(\"r13c1\";FALSE)", "13"},
        {"=INDIRECT(\"R13C1\";0)", "13"},
        {"=INDIRECT(\"R[-1]C[-1]\";FALSE())", "7"},
        {"=INDIRECT(\"RC[2]\";FALSE())", "8"},
        {"=INDIRECT(\"R[-188]C1\";FALSE())", "13"},
        {"=SUM(INDIRECT(\"R1C1:R2C2\";FALSE()))", "10"},
        {"=SUM(INDIRECT(\"R2C2:R1C1\";FALSE()))", "10"},
        {"=SUM(INDIRECT(\"R1\";FALSE()))", "3"},
        {"=SUM(INDIRECT(\"C1\";FALSE()))", "17"},
        {"=SUM(INDIRECT(\"C1:C2\";FALSE()))", "23"},
        {"=INDIRECT(\"Sheet2!R1C1\";FALSE())", "5"},
        {"=INDIRECT(\"'My ''Sheet'''!R2C3\";FALSE())", "6"},
        {"=INDIRECT(\"'My ''Sheet'''!C2\")", "6"},
        {"=INDIRECT(\"R0C1\";FALSE())", "#REF!"},
        {"=INDIRECT(\"R1C0\";FALSE())", "#REF!"},
        {"=INDIRECT(\"R[-201]C1\";FALSE())", "#REF!"},
        {"=INDIRECT(\"R1C1x\";FALSE())", "#REF!"},
        {"=INDIRECT(\"R1C1:R2\";FALSE())", "#REF!"},
        {"=INDIRECT(\"A1\";FALSE())", "#REF!"},
        {"=INDIRECT(\"R[1\";FALSE())", "#REF!"},
        // A1 references as before, with the second argument TRUE or left out.
        {"=INDIRECT(\"A13\";TRUE())", "13"},
        {"=INDIRECT(\"A13\";)", "13"},
        {"=SUM(INDIRECT(\"A1:B2\";1))", "10"},
        {"=INDIRECT(\"A1\";1/0)", "#REF!"},
        {"=INDIRECT(\"A1\";TRUE();1)", "#ARG!"},
    });
}
