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
