// TRUE, FALSE, NOT, AND, OR and the IS functions, typed into cells of an internal-locale
// workbook. Rows marked "mended" differ on purpose from what one might copy.

#include "TSFunctionTestSupport.h"

#include "Exception.h"
#include "TSExprList.h"
#include "TSLogicalFunctions.h"

using namespace functiontest;

namespace {

// The outcome of a call of F over the cells at the positions, stored in a scratch cell. Cell
// references are not needed: the cells themselves are the arguments.
template <typename F>
QString callOnCells(FunctionSheet& book, std::initializer_list<std::pair<int, int>> positions)
{
    Ref<TSExprList> arguments = makeRef<TSExprList>();
    for (const auto& [column, row] : positions) {
        if (!book.sheet()->cellAtColumnIndex(column, row)) {
            book.enter("x", column, row);
            book.sheet()->setCellExpression(nullptr, column, row, false);
        }
        arguments->addExpression(book.sheet()->cellAtColumnIndex(column, row));
    }
    return outcomeOf(book.store(makeRef<F>(arguments.get()).get(), 20, 201));
}

// A value whose every question fails with an exception that is no formula error.
class FaultyValue : public TSExpression {
public:
    bool isNumber() const override { throw Exception("Fault", "not a formula error"); }
    bool isString() const override { throw Exception("Fault", "not a formula error"); }
};

} // namespace

TEST(TSLogicalFunctions, TrueFalseNot)
{
    FunctionSheet book;
    expectTable(book, {
        {"=TRUE()", "TRUE"},
        {"=FALSE()", "FALSE"},
        {"=TRUE(1)", "#ARG!"},
        {"=NOT(0)", "TRUE"},
        {"=NOT(2)", "FALSE"},
        {"=NOT(1=1)", "FALSE"},
        {"=NOT(\"a\")", "#VALUE!"},
        {"=NOT(1/0)", "#DIV/0!"},
        {"=NOT()", "#ARG!"},
    });
    EXPECT_EQ(TSFuncTrue::sharedInstance(), TSFuncTrue::sharedInstance());
    EXPECT_TRUE(TSFuncTrue::sharedInstance()->isReusable());
    EXPECT_FALSE(TSFuncFalse::sharedInstance()->booleanValue());
    EXPECT_EQ(TSFuncTrue::sharedInstance()->stringValueWithLocaleIdentifier(QString()), "TRUE");
}

TEST(TSLogicalFunctions, AndOrNeedOneValueWithAText)
{
    FunctionSheet book;
    book.enter("1", 0, 0);
    book.enter("0", 0, 1);
    book.enter("x", 0, 2);
    expectTable(book, {
        {"=AND(1;1)", "#VALUE!"}, // number literals have no text of their own
        {"=AND(1=1;2)", "TRUE"},
        {"=AND(1=1;0)", "FALSE"},
        {"=AND(\"a\";TRUE)", "TRUE"},
        {"=OR(0;0)", "#VALUE!"},
        {"=OR(1=2;0)", "FALSE"},
        {"=OR(1/0;TRUE)", "#DIV/0!"},
        {"=AND()", "#ARG!"},
    });
    EXPECT_EQ(callOnCells<TSFuncAnd>(book, {{0, 0}, {0, 1}}), "FALSE");
    EXPECT_EQ(callOnCells<TSFuncAnd>(book, {{0, 0}, {0, 2}}), "TRUE"); // texts are skipped
    EXPECT_EQ(callOnCells<TSFuncAnd>(book, {{0, 2}}), "#VALUE!");
    EXPECT_EQ(callOnCells<TSFuncOr>(book, {{0, 1}, {0, 0}}), "TRUE");
    EXPECT_EQ(callOnCells<TSFuncOr>(book, {{0, 1}, {0, 2}}), "FALSE");
    // A range contributes its cells.
    QList<Ref<TSCell>> cells{Ref<TSCell>(book.sheet()->cellAtColumnIndex(0, 0)), Ref<TSCell>(book.sheet()->cellAtColumnIndex(0, 1))};
    Ref<TSExprList> arguments = TSExprList::createWithExpression(makeRef<TestRange>(cells, 1).get());
    EXPECT_EQ(outcomeOf(book.store(makeRef<TSFuncAnd>(arguments.get()).get(), 1, 0)), "FALSE");
    EXPECT_EQ(outcomeOf(book.store(makeRef<TSFuncOr>(arguments.get()).get(), 1, 1)), "TRUE");
}

namespace {

// One information function over one cell of column A.
struct CellCase {
    QString (*call)(FunctionSheet&, std::initializer_list<std::pair<int, int>>);
    const char* name;
    int row;
    const char* expected;
};

void expectCellTable(FunctionSheet& book, std::initializer_list<CellCase> cases)
{
    for (const CellCase& c : cases)
        EXPECT_EQ(c.call(book, {{0, c.row}}), c.expected) << c.name << "(A" << c.row + 1 << ")";
}

} // namespace

TEST(TSInformationFunctions, KindsOfValues)
{
    FunctionSheet book;
    book.enter("1/1/2001", 0, 0);
    book.enter("text", 0, 1);
    book.enter("TRUE", 0, 2);
    // A4 stays empty.
    expectCellTable(book, {
        {callOnCells<TSFuncIsNumber>, "ISNUMBER", 0, "TRUE"}, // a date
        {callOnCells<TSFuncIsNumber>, "ISNUMBER", 3, "FALSE"},
        {callOnCells<TSFuncIsText>, "ISTEXT", 1, "TRUE"},
        {callOnCells<TSFuncIsText>, "ISTEXT", 3, "FALSE"},
        {callOnCells<TSFuncIsNonText>, "ISNONTEXT", 3, "TRUE"},
        {callOnCells<TSFuncIsNonText>, "ISNONTEXT", 1, "FALSE"},
        {callOnCells<TSFuncIsLogical>, "ISLOGICAL", 2, "TRUE"},
        {callOnCells<TSFuncIsBlank>, "ISBLANK", 3, "TRUE"},
        {callOnCells<TSFuncIsBlank>, "ISBLANK", 1, "FALSE"},
        {callOnCells<TSFuncIsRef>, "ISREF", 1, "FALSE"}, // a cell is no reference node
    });
    expectTable(book, {
        {"=ISNUMBER(1/0)", "FALSE"},
        {"=ISNUMBER(\"1\")", "FALSE"}, // mended: a text is no number
        {"=ISNONTEXT(1/0)", "TRUE"},
        {"=ISLOGICAL(1)", "FALSE"},
        {"=ISLOGICAL(1<2)", "TRUE"},
        {"=ISBLANK(\"\")", "FALSE"},
        {"=ISREF(1)", "FALSE"},
        {"=ISTEXT()", "#ARG!"},
    });
}

TEST(TSInformationFunctions, ErrorsAndNotAvailable)
{
    FunctionSheet book;
    book.enter("#N/A!", 0, 0);
    book.enter("=1/0", 0, 1);
    book.enter("=NOSUCHFUNCTION(1)", 0, 2);
    book.enter("5", 0, 3);
    // Mended: ISNA is YES exactly for "#N/A!", ISERR for every other error.
    expectCellTable(book, {
        {callOnCells<TSFuncIsError>, "ISERROR", 0, "TRUE"},
        {callOnCells<TSFuncIsError>, "ISERROR", 1, "TRUE"},
        {callOnCells<TSFuncIsError>, "ISERROR", 3, "FALSE"},
        {callOnCells<TSFuncIsNa>, "ISNA", 0, "TRUE"},
        {callOnCells<TSFuncIsNa>, "ISNA", 1, "FALSE"},
        {callOnCells<TSFuncIsNa>, "ISNA", 2, "FALSE"},
        {callOnCells<TSFuncIsNa>, "ISNA", 3, "FALSE"},
        {callOnCells<TSFuncIsErr>, "ISERR", 0, "FALSE"},
        {callOnCells<TSFuncIsErr>, "ISERR", 1, "TRUE"},
        {callOnCells<TSFuncIsErr>, "ISERR", 2, "TRUE"},
        {callOnCells<TSFuncIsErr>, "ISERR", 3, "FALSE"},
    });
    expectTable(book, {
        {"=ISERROR(1/0)", "TRUE"},
        {"=ISERROR(NOSUCHFUNCTION())", "TRUE"},
        {"=ISNA(NOSUCHFUNCTION())", "FALSE"},
        {"=ISERR(NOSUCHFUNCTION())", "TRUE"},
        {"=ISERR(LEFT(\"a\";\"b\"))", "TRUE"},
        {"=ISNA(1/0)", "FALSE"},
    });
}

TEST(TSInformationFunctions, OnlyFormulaErrorsAreCaught)
{
    // Mended: a fault that is no formula error is not hidden as an answer.
    FunctionSheet book;
    Ref<TSExprList> arguments = TSExprList::createWithExpression(makeRef<FaultyValue>().get());
    EXPECT_THROW(makeRef<TSFuncIsError>(arguments.get())->booleanValue(), Exception);
    EXPECT_THROW(makeRef<TSFuncIsNumber>(arguments.get())->booleanValue(), Exception);
    EXPECT_THROW(makeRef<TSFuncIsNonText>(arguments.get())->booleanValue(), Exception);
}

TEST(TSInformationFunctions, TypedWithCellReferences)
{
    FunctionSheet book;
    TSCell* probe = book.enter("=A1", 7, 0);
    if (!probe->expression() || !probe->expression()->containsReference())
        GTEST_SKIP() << "cell references are not in the parser yet";
    book.enter("#N/A!", 0, 0);
    book.enter("1", 0, 1);
    book.enter("0", 0, 2);
    book.enter("x", 0, 3);
    book.enter("=1/0", 0, 4);
    expectTable(book, {
        {"=ISNA(A1)", "TRUE"},
        {"=ISERR(A1)", "FALSE"},
        {"=ISERROR(A1)", "TRUE"},
        {"=ISERR(A5)", "TRUE"},
        {"=ISNUMBER(A5)", "FALSE"},
        {"=ISREF(A1)", "TRUE"},
        {"=ISREF(A1:B2)", "TRUE"},
        {"=ISBLANK(A9)", "TRUE"},
        {"=ISNONTEXT(A9)", "TRUE"},
        {"=ISTEXT(A4)", "TRUE"},
        {"=AND(A2;A3)", "FALSE"},
        {"=AND(A2;A4)", "TRUE"},
        {"=OR(A3;A2)", "TRUE"},
        {"=AND(A2:A3)", "FALSE"},
        {"=OR(A2:A4)", "TRUE"},
        {"=AND(A4)", "#VALUE!"},
        {"=NOT(A4)", "#VALUE!"},
    });
    // A reference into a deleted row is still a reference.
    TSCell* isRef = book.enter("=ISREF(C12)", 6, 0);
    book.sheet()->removeRowAtIndex(11);
    isRef->executeExpression();
    EXPECT_EQ(outcomeOf(isRef), "TRUE");
}
