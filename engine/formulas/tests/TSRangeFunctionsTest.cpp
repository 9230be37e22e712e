// The statistical, conditional and lookup functions in formulas typed with real cell and
// range references, recalculated by the sheet as cells change.

#include "TSFunctionTestSupport.h"

#include "Exception.h"
#include "TSParser.h"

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

// RANK keeps the sorted numbers of its range while it sits in a cell, shared by every RANK
// over the same range: after each kind of change they answer what counting afresh gives.
TEST(TSRangeFunctions, KeptRanksFollowEveryChange)
{
    FunctionSheet book;
    if (!fill(book, {{"5"}, {"3"}, {"5"}, {"-1"}, {"8"}, {"3"}, {"0"}}))
        GTEST_SKIP() << "range references are not in the parser yet";
    book.enter("=A1*2", 0, 7); // a covered cell that recalculates
    const int rows = 8;
    QList<TSCell*> descending;
    QList<TSCell*> ascending;
    // Row 4's number is removed below, which breaks a reference to it: no formula reads it.
    const int removed = 3;
    for (int row = 0; row < rows; ++row) {
        if (row == removed) {
            descending.append(nullptr);
            ascending.append(nullptr);
            continue;
        }
        const QString cell = QStringLiteral("A%1").arg(row + 1);
        descending.append(book.enter(QStringLiteral("=RANK(%1;A$1:A$8)").arg(cell), 1, row));
        ascending.append(book.enter(QStringLiteral("=RANK(%1;A$1:A$8;1)").arg(cell), 2, row));
    }
    // Counting over the numbers the column holds now; empty cells take no place.
    auto expectRanks = [&](const char* step) {
        SCOPED_TRACE(step);
        QList<double> values;
        QList<bool> filled;
        for (int row = 0; row < rows; ++row) {
            const TSCell* cell = book.sheet()->cellAtColumnIndex(0, row);
            const bool number = cell && outcomeOf(cell) != QLatin1String("empty");
            filled.append(number);
            if (number)
                values.append(cell->object().numberValue());
        }
        int at = 0;
        for (int row = 0; row < rows; ++row) {
            if (!filled.at(row))
                continue;
            const double value = values.at(at++);
            if (row == removed)
                continue;
            int above = 0;
            int below = 0;
            for (double other : values) {
                above += other > value;
                below += other < value;
            }
            EXPECT_EQ(outcomeOf(descending.at(row)), QString::number(above + 1)) << "row " << row;
            EXPECT_EQ(outcomeOf(ascending.at(row)), QString::number(below + 1)) << "row " << row;
        }
    };
    expectRanks("typed");
    book.enter("9", 0, 2);
    expectRanks("a covered number changed");
    book.enter("4", 0, 0);
    expectRanks("a number that a covered formula reads changed");
    book.sheet()->removeCellAtColumnIndex(0, removed);
    expectRanks("a covered cell removed");
    book.enter("-7", 0, removed);
    expectRanks("a covered cell added");
    // Another formula over the same range, typed after the changes, shares the kept numbers.
    EXPECT_EQ(book.result("=RANK(-7;A$1:A$8;1)"), "1");
    EXPECT_EQ(book.result("=RANK(6;A$1:A$8)"), "#N/A!");
}

// Exact VLOOKUPs of numbers keep the sorted first column of their table, shared by all of
// them: after each change they find the first equal key, as the scan does.
TEST(TSRangeFunctions, KeptLookupKeysFollowEveryChange)
{
    FunctionSheet book;
    if (!fill(book, {{"4", "a"}, {"2", "b"}, {"4", "c"}, {"", "d"}, {"0.1", "e"}, {"7", "f"}}))
        GTEST_SKIP() << "range references are not in the parser yet";
    const int rows = 6;
    const QList<double> keys{4, 2, 7, 0, 0.1, 9, 0.30000000000000004};
    QList<TSCell*> lookups;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        book.enter(QString::number(keys.at(i), 'g', 17), 3, int(i));
        lookups.append(book.enter(QStringLiteral("=VLOOKUP(D%1;A$1:B$6;2;0)").arg(i + 1), 4, int(i)));
    }
    // The first row whose key equals, found by walking the column as it is now.
    auto expectLookups = [&](const char* step) {
        SCOPED_TRACE(step);
        for (qsizetype i = 0; i < keys.size(); ++i) {
            QString expected = QStringLiteral("#VALUE!");
            for (int row = 0; row < rows; ++row) {
                const TSCell* key = book.sheet()->cellAtColumnIndex(0, row);
                const QString outcome = key ? outcomeOf(key) : QStringLiteral("empty");
                if (outcome == QLatin1String("empty") || outcome.startsWith(u'"'))
                    continue;
                if (key->object().numberValue() == keys.at(i)) {
                    expected = outcomeOf(book.sheet()->cellAtColumnIndex(1, row));
                    break;
                }
            }
            EXPECT_EQ(outcomeOf(lookups.at(i)), expected) << "key " << keys.at(i);
        }
    };
    expectLookups("typed");
    book.enter("7", 0, 1);
    expectLookups("a key changed into an earlier duplicate");
    book.enter("0", 0, 3);
    expectLookups("an empty key filled");
    book.enter("=0.1+0.2", 0, 2);
    expectLookups("a key computed");
    book.enter("x", 1, 2);
    expectLookups("a selected value changed");
    book.sheet()->removeCellAtColumnIndex(0, 0);
    expectLookups("a key removed");
    book.enter("text", 0, 4);
    expectLookups("a text key, which numbers compare with as text");
    book.enter("9", 0, 4);
    expectLookups("numbers only again");
}

namespace {

// The outcome of a formula evaluated outside any cell: nothing observes it, so it keeps
// nothing and tests every position afresh.
QString scannedOutcome(FunctionSheet& book, const QString& formula)
{
    Ref<TSExpression> node = book.document()->parser()->parseExpression(formula, book.sheet(), false, true);
    if (!node)
        return QStringLiteral("unparsed");
    try {
        return QString::number(node->doubleValue(), 'g', 17);
    } catch (const Exception& exception) {
        const TSExprError* error = TSExprError::errorFromException(exception);
        return error ? error->errorString() : QStringLiteral("raised");
    }
}

} // namespace

// COUNTIF keeps an index of its range and exact MATCH the sorted numbers of its line while
// they sit in cells, shared by all formulas over the same range: after each kind of change
// every criterion form counts, and every key finds, what testing each position gives.
TEST(TSRangeFunctions, KeptCriterionCountsAndMatchesFollowEveryChange)
{
    FunctionSheet book;
    // A1:A10 mixes numbers, texts of either case, an empty position, a covered formula and
    // numbers within the comparison's tolerance of others.
    if (!fill(book, {{"5", "2", "", "4"},
                     {"abc", "", "", "abc"},
                     {"3"},
                     {"ABC"},
                     {""},
                     {"0.1"},
                     {"=B1*2"},
                     {"5.00000000000001"},
                     {"b"},
                     {"=0.1+0.2"}}))
        GTEST_SKIP() << "range references are not in the parser yet";
    const QStringList criteria{
        "5", "\"5\"", "\"<5\"", "\">=3\"", "\"<>3\"", "\"!=3\"", "\"abc\"", "\"ABC\"", "\"a*\"", "\">b\"", "\"<=0.3\"",
        "\"=4\"", "0.3", "D1", "D2", "TRUE", "\"TRUE\"", "\"\"", "\"<a\"", "\">0\"", "\"<5.00000000000001\"", "-1",
    };
    // C1:C8 holds numbers only (and an empty position), which exact MATCH keeps sorted.
    const QStringList line{"4", "2", "4", "", "0.1", "7", "=0.1+0.2", "0.3"};
    for (qsizetype row = 0; row < line.size(); ++row)
        if (!line.at(row).isEmpty())
            book.enter(line.at(row), 2, int(row));
    const QStringList keys{"5", "4", "0.3", "D1", "0.1", "2", "\"abc\"", "7", "0"};
    int height = 10;
    QList<TSCell*> counts;
    QList<TSCell*> matches;
    auto countText = [&](const QString& criterion) { return QStringLiteral("COUNTIF(A$1:A$%1;%2)").arg(height).arg(criterion); };
    auto matchText = [](const QString& key) { return QStringLiteral("MATCH(%1;C$1:C$8;0)").arg(key); };
    for (qsizetype i = 0; i < criteria.size(); ++i)
        counts.append(book.enter(u'=' + countText(criteria.at(i)), 6, 40 + int(i)));
    for (qsizetype i = 0; i < keys.size(); ++i)
        matches.append(book.enter(u'=' + matchText(keys.at(i)), 7, 40 + int(i)));
    // The formulas' texts follow moved rows and cells.
    auto expectAsScanned = [&](const char* step) {
        SCOPED_TRACE(step);
        for (const QList<TSCell*>& cells : {counts, matches}) {
            for (const TSCell* cell : cells) {
                const QString formula = cell->expression()->descriptionWithLocale(TSLocale::internalLocale());
                EXPECT_EQ(outcomeOf(cell).toStdString(), scannedOutcome(book, formula).toStdString()) << formula.toStdString();
            }
        }
    };
    expectAsScanned("typed");
    EXPECT_EQ(outcomeOf(counts.at(0)), "1");
    EXPECT_EQ(outcomeOf(counts.at(6)), "2"); // abc and ABC
    EXPECT_EQ(outcomeOf(matches.at(1)), "1");
    EXPECT_EQ(outcomeOf(matches.at(2)), "8"); // 0.1+0.2 prints otherwise than 0.3
    book.enter("7", 0, 2);
    book.enter("7", 2, 1);
    expectAsScanned("a covered number changed");
    book.enter("5", 0, 1);
    expectAsScanned("a text changed into a number");
    book.enter("3", 1, 0);
    expectAsScanned("a number that a covered formula reads changed");
    book.sheet()->removeCellAtColumnIndex(0, 0);
    book.sheet()->removeCellAtColumnIndex(2, 0);
    expectAsScanned("a covered cell removed");
    book.enter("0", 2, 3);
    expectAsScanned("an empty position filled");
    book.enter("TRUE", 0, 4);
    expectAsScanned("a boolean, which numbers cannot be compared with");
    book.enter("=1/0", 0, 4);
    book.enter("text", 2, 4);
    expectAsScanned("an error, which every test passes on, and a text among the numbers");
    book.enter("0.1", 2, 4);
    book.sheet()->removeCellAtColumnIndex(0, 4);
    expectAsScanned("the error removed");
    book.enter("=DATE(1904;1;8)", 0, 4);
    expectAsScanned("a date");
    book.sheet()->removeCellAtColumnIndex(0, 4);
    book.enter("0.1", 3, 0);
    book.enter("ABC", 3, 1);
    expectAsScanned("criteria in cells changed");
    book.sheet()->insertRowAtIndex(3);
    ++height;
    book.enter("5", 0, 3);
    expectAsScanned("a row inserted inside the range and filled");
    book.sheet()->removeRowAtIndex(5);
    --height;
    expectAsScanned("a row removed inside the range");
    book.sheet()->moveRowFromIndex(0, 6);
    expectAsScanned("a row moved inside the range");
    // A formula typed after the changes shares what the others keep.
    EXPECT_EQ(book.result(u'=' + countText("\">=0\"")).toStdString(), scannedOutcome(book, countText("\">=0\"")).toStdString());
}
