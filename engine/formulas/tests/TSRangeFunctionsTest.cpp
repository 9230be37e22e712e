// The statistical, conditional and lookup functions in formulas typed with real cell and
// range references, recalculated by the sheet as cells change.

#include "TSFunctionTestSupport.h"

using namespace functiontest;

namespace {

// Types the rows of texts from A1 on; answers false when the parser has no range references.
bool fill(FunctionSheet& book, std::initializer_list<std::initializer_list<const char*>> rows)
{
    int row = 0;
    for (const auto& texts : rows) {
        int column = 0;
        for (const char* text : texts) {
            if (*text)
                book.enter(QString::fromUtf8(text), column, row);
            ++column;
        }
        ++row;
    }
    TSCell* probe = book.enter("=SUM(A1:A2)", 25, 250);
    return probe && probe->expression() && probe->expression()->containsReference();
}

} // namespace

TEST(TSRangeFunctions, TablesOverTypedRanges)
{
    FunctionSheet book;
    // A: 1 7 3 6 (B: their names), C: 7 5 _ 5 3, D: 1 2 3 with E: 10 text 30
    if (!fill(book, {{"1", "one", "7", "1", "10"},
                     {"7", "seven", "5", "2", "text"},
                     {"3", "three", "", "3", "30"},
                     {"6", "six", "5"},
                     {"", "", "3"}}))
        GTEST_SKIP() << "range references are not in the parser yet";
    expectTable(book, {
        {"=VLOOKUP(5;A1:B4;2)", "\"three\""},
        {"=VLOOKUP(7;A1:B4;2)", "\"seven\""},
        {"=VLOOKUP(0;A1:B4;2)", "#VALUE!"},
        {"=VLOOKUP(5;A1:B4;2;FALSE)", "#VALUE!"},
        {"=VLOOKUP(6;A1:B4;2;0)", "\"six\""},
        {"=HLOOKUP(7;C1:E2;2)", "5"},
        {"=RANK(5;C1:C5)", "2"},
        {"=RANK(5;C1:C5;1)", "2"},
        {"=RANK(4;C1:C5)", "#N/A!"},
        {"=SMALL(C1:C5;1)", "3"}, // mended: the never-filled C3 takes no place
        {"=LARGE(C1:C5;4)", "3"},
        {"=COUNTBLANK(C1:C5)", "1"},
        {"=COUNTBLANK(A1:B9)", "10"},
        {"=COUNT(A1:B9)", "4"},
        {"=COUNTA(A1:B9)", "8"},
        {"=COUNTIF(C1:C5;\"<5\")", "1"},
        {"=COUNTIF(C1:C5;5)", "2"},
        {"=SUMIF(D1:D3;\">1\";E1:E3)", "30"},
        {"=SUMIF(D1:D3;\">1\")", "5"},
        {"=SUMIF(D1:D3;\">1\";E1)", "30"}, // mended: the value range takes the tested range's shape
        {"=SUMIF(D1:D3;\">1\";E1:E1)", "30"}, // mended
        {"=CHOOSE(2;A1:A3;99)", "7"},
        {"=CHOOSE(4;A1:A3;99)", "99"},
        {"=INDEX(A1:A4;3)", "3"},
        {"=INDEX(A1:B4;2;2)", "\"seven\""},
        {"=SUM(INDEX(C1:E3;0;2))", "6"},
        {"=SUM(INDEX(C1:E3;1;0))", "18"},
        {"=INDEX(A1:B4;2)", "#REF!"},
        {"=INDEX(A1:A4;5)", "#NUM!"},
        {"=MATCH(3;D1:D3;0)", "3"},
        {"=MATCH(2.5;D1:D3)", "2"},
        {"=MATCH(1;A1:B2)", "#N/A!"},
        {"=SUMPRODUCT(D1:D3;E1:E3)", "100"},
        {"=SUMPRODUCT(D1:D3;E1:E2)", "#VALUE!"},
        {"=MEDIAN(A1:A4)", "4.5"},
        {"=MODE(C1:C5)", "5"},
    });
}

TEST(TSRangeFunctions, LookupsFollowTheCellsTheySelect)
{
    FunctionSheet book;
    if (!fill(book, {{"1", "one", "", "5"}, {"7", "seven"}, {"3", "three"}, {"6", "six"}}))
        GTEST_SKIP() << "range references are not in the parser yet";
    TSCell* lookup = book.enter("=VLOOKUP(D1;A1:B4;2)", 5, 0);
    TSCell* choose = book.enter("=CHOOSE(D1;B1;B2;B3)", 5, 1);
    TSCell* index = book.enter("=INDEX(B1:B4;D1)", 5, 2);
    TSCell* match = book.enter("=MATCH(D1;A1:A4;0)", 5, 3);
    EXPECT_EQ(outcomeOf(lookup), "\"three\"");
    EXPECT_EQ(outcomeOf(choose), "#VALUE!");
    EXPECT_EQ(outcomeOf(index), "#NUM!");
    EXPECT_EQ(outcomeOf(match), "#N/A!");
    book.enter("2", 3, 0); // the key
    EXPECT_EQ(outcomeOf(lookup), "\"one\"");
    EXPECT_EQ(outcomeOf(choose), "\"seven\"");
    EXPECT_EQ(outcomeOf(index), "\"seven\"");
    book.enter("uno", 1, 0); // the selected cell
    EXPECT_EQ(outcomeOf(lookup), "\"uno\"");
    book.enter("2", 0, 2); // a first-column cell that now matches better
    EXPECT_EQ(outcomeOf(lookup), "\"three\"");
    EXPECT_EQ(outcomeOf(match), "3");
    book.enter("drei", 1, 2);
    EXPECT_EQ(outcomeOf(lookup), "\"drei\"");
    EXPECT_EQ(outcomeOf(choose), "\"seven\"");
}
