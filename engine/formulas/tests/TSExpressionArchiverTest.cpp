#include "TSFunctionTestSupport.h"

#include "KeyedArchiver.h"
#include "TSExprArchivedReference.h"
#include "TSExprDate.h"
#include "TSExprNumber.h"
#include "TSExprOperation.h"
#include "TSExprRangeReference.h"
#include "TSExprReference.h"
#include "TSExpressionArchiver.h"
#include "TSExpressionUnarchiver.h"

using namespace functiontest;

namespace {

// Two sheets of one workbook; formulas are typed in the internal locale.
class PasteBook : public FunctionSheet {
public:
    PasteBook()
    {
        document()->addSheet(sheet());
        m_second = makeRef<TSSheet>(QStringLiteral("Sheet2"));
        document()->addSheet(m_second.get());
    }
    ~PasteBook()
    {
        m_second->close();
        document()->close();
    }
    TSSheet* second() const { return m_second.get(); }

    // The formula of the cell, as the editor shows it without "=".
    static QString formula(TSCell* cell)
    {
        return cell && cell->expression() ? cell->expression()->descriptionWithLocale(TSLocale::internalLocale())
                                          : QStringLiteral("nil");
    }
    // The archived form of the formula typed at (column, row).
    Ref<TSExpression> archivedAt(const QString& text, int column, int row)
    {
        return TSExpressionArchiver::archivedExpression(enter(text, column, row)->expression());
    }
    // Pastes an archived formula into a cell of `target`, as the paste engine does.
    static TSCell* paste(TSExpression* archived, TSSheet* target, int column, int row, int mode,
                         _TSPointRange range = TSNotFoundRange)
    {
        TSCell* cell = target->createCellAtColumnIndex(column, row);
        Ref<TSExpression> live = TSExpressionUnarchiver::unarchivedExpression(archived, cell, mode, range);
        cell->setExpression(live.get(), false);
        return cell;
    }

private:
    Ref<TSSheet> m_second;
};

template <typename T>
T* as(const Ref<TSExpression>& node)
{
    return dynamic_cast<T*>(node.get());
}

} // namespace

TEST(TSExpressionArchiver, RecordsIndexesOffsetsAndFixedAxes)
{
    PasteBook book;
    Ref<TSExpression> archived = book.archivedAt(QStringLiteral("=A1+$B$2"), 2, 2);
    auto* add = as<TSExprAdd>(archived);
    ASSERT_NE(add, nullptr);
    auto* a1 = dynamic_cast<TSExprArchivedReference*>(add->leftExpression());
    auto* b2 = dynamic_cast<TSExprArchivedReference*>(add->rightExpression());
    ASSERT_TRUE(a1 && b2);
    EXPECT_EQ(a1->sheetName(), QString());
    EXPECT_EQ(std::tuple(a1->columnIndex(), a1->rowIndex(), a1->columnOffset(), a1->rowOffset()), std::tuple(0, 0, -2, -2));
    EXPECT_FALSE(a1->isFixedColumn() || a1->isFixedRow());
    EXPECT_EQ(std::tuple(b2->columnIndex(), b2->rowIndex(), b2->columnOffset(), b2->rowOffset()), std::tuple(1, 1, -1, -1));
    EXPECT_TRUE(b2->isFixedColumn() && b2->isFixedRow());
    // Archived nodes are values without a formula text of their own.
    EXPECT_EQ(a1->descriptionWithLocale({}), "TODO!");

    // A tree without references is answered as it is.
    TSExpression* plain = book.enter(QStringLiteral("=1+2*3"), 0, 5)->expression();
    EXPECT_EQ(TSExpressionArchiver::archivedExpression(plain).get(), plain);

    // Ranges archive both corners against the owning cell; a named sheet is kept by name.
    Ref<TSExpression> sum = book.archivedAt(QStringLiteral("=SUM(Sheet2!A1:$B$4)"), 3, 3);
    QList<Ref<TSExpression>> ranges = sum->expressionsKindOfClass(expressionKindOfClass<TSExprArchivedRangeReference>);
    ASSERT_EQ(ranges.size(), 1);
    auto* range = as<TSExprArchivedRangeReference>(ranges.first());
    EXPECT_EQ(range->sheetName(), "Sheet2");
    EXPECT_EQ(std::tuple(range->fromColumnOffset(), range->fromRowOffset(), range->toColumnOffset(), range->toRowOffset()),
              std::tuple(-3, -3, -2, 0));
    EXPECT_TRUE(range->isToFixedColumn() && range->isToFixedRow() && !range->isFromFixedColumn());
}

TEST(TSExpressionArchiver, ArchivedReferencesKeepEveryKeyInTheArchive)
{
    PasteBook book;
    Ref<TSExpression> archived = book.archivedAt(QStringLiteral("=Sheet2!$C5+SUM(A1:B$2)"), 4, 9);
    Ref<TSExpression> decoded(dynamic_cast<TSExpression*>(KeyedUnarchiver::unarchiveRoot(KeyedArchiver::archivedData(archived.get()))));
    ASSERT_NE(decoded, nullptr);
    // Decoded at the same place it reads as before.
    TSCell* cell = PasteBook::paste(decoded.get(), book.sheet(), 4, 9, 0);
    EXPECT_EQ(PasteBook::formula(cell), "Sheet2!$C5+SUM(A1:B$2)");

    // The cell's own archive holds the archived form, which a copy pastes elsewhere.
    TSCell* source = book.enter(QStringLiteral("=A1*2"), 1, 1);
    Ref<TSCell> copy(dynamic_cast<TSCell*>(KeyedUnarchiver::unarchiveRoot(KeyedArchiver::archivedData(source))));
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(dynamic_cast<TSExprMul*>(copy->expression()));
    EXPECT_TRUE(dynamic_cast<TSExprArchivedReference*>(static_cast<TSExprMul*>(copy->expression())->leftExpression()));
    EXPECT_EQ(PasteBook::formula(PasteBook::paste(copy->expression(), book.sheet(), 2, 3, 0)), "B3*2");
    copy->setExpression(nullptr, true);
}

TEST(TSExpressionUnarchiver, CopyRulesMoveRelativeAxesOnly)
{
    PasteBook book;
    struct Row {
        const char* typed;
        int column, row;       // where it was typed
        int toColumn, toRow;   // where it is pasted
        const char* expected;
    };
    const Row rows[] = {
        {"=A1+$B$2", 2, 2, 4, 9, "C8+$B$2"},
        {"=$A1", 3, 3, 4, 4, "$A2"},
        {"=A$1+SUM(B2:$E3)", 3, 3, 5, 4, "C$1+SUM(D3:$E4)"},
    };
    for (const Row& r : rows) {
        Ref<TSExpression> archived = book.archivedAt(QString::fromUtf8(r.typed), r.column, r.row);
        TSCell* pasted = PasteBook::paste(archived.get(), book.sheet(), r.toColumn, r.toRow, 0);
        EXPECT_EQ(PasteBook::formula(pasted), QString::fromUtf8(r.expected)) << r.typed;
    }
    // Copied from B2 to A1, =A1 would point at column -1, row -1: it has no target.
    Ref<TSExpression> archived = book.archivedAt(QStringLiteral("=A1"), 1, 1);
    TSCell* broken = PasteBook::paste(archived.get(), book.sheet(), 0, 0, 0);
    EXPECT_EQ(static_cast<TSExprReference*>(broken->expression())->reference(), nullptr);
    EXPECT_EQ(outcomeOf(broken), "#REF!");
}

TEST(TSExpressionUnarchiver, CutMovesReferencesIntoTheBlockAndRepointsDependants)
{
    PasteBook book;
    TSSheet* sheet = book.sheet();
    book.enter(QStringLiteral("5"), 2, 0);                   // C1
    book.enter(QStringLiteral("7"), 0, 0);                   // A1
    book.enter(QStringLiteral("=A1"), 2, 1);                 // C2
    book.enter(QStringLiteral("=C1*2+$C$1"), 2, 2);          // C3
    TSCell* reader = book.enter(QStringLiteral("=C1+SUM(C1:C3)+SUM(C1:C4)"), 7, 7); // H8
    book.second()->setCellContent(QStringLiteral("=Sheet1!C1+C1"), 0, 0);

    // Cut C1:C3 and paste it with its top-left corner at F1, as the paste engine does.
    const _TSPointRange block{{2, 0}, {2, 2}};
    const _TSPointRange target{{5, 0}, {5, 2}};
    QList<Ref<TSExpression>> cut;
    for (int row = 0; row <= 2; ++row) {
        TSCell* cell = sheet->cellAtColumnIndex(2, row);
        cut.append(TSExpressionArchiver::archivedExpression(cell->expression()));
    }
    for (int row = 0; row <= 2; ++row)
        PasteBook::paste(cut[row].get(), sheet, 5, row, TSExpressionUnarchiver::CutMode, block);
    for (int row = 0; row <= 2; ++row)
        sheet->setCellContent(QString(), 2, row);
    for (TSCell* dependant : {reader, book.second()->cellAtColumnIndex(0, 0)}) {
        Ref<TSExpression> moved = TSExpressionUnarchiver::relocateExpression(dependant->expression(), block, target, sheet);
        dependant->setExpression(moved.get(), false);
    }

    EXPECT_EQ(PasteBook::formula(sheet->cellAtColumnIndex(5, 2)), "F1*2+$F$1"); // a fixed axis moves too
    EXPECT_EQ(PasteBook::formula(sheet->cellAtColumnIndex(5, 1)), "A1");         // outside the block: stays
    EXPECT_EQ(outcomeOf(sheet->cellAtColumnIndex(5, 2)), "15");
    // The whole range moved; the one reaching beyond the block stays.
    EXPECT_EQ(PasteBook::formula(reader), "F1+SUM(F1:F3)+SUM(C1:C4)");
    EXPECT_EQ(outcomeOf(reader), "32");
    // Only the moved block's sheet is shifted: Sheet2's own C1 keeps its place.
    EXPECT_EQ(PasteBook::formula(book.second()->cellAtColumnIndex(0, 0)), "Sheet1!F1+C1");
}

TEST(TSExpressionUnarchiver, SheetNamesAndTheUndoOfAReplacement)
{
    PasteBook book;
    // A reference that names its own sheet (as a file reader may make one).
    auto own = makeRef<TSExprReference>(book.sheet(), 0, false, 0, false);
    own->setSheetReference(true);
    Ref<TSExpression> named = TSExpressionArchiver::archivedExpression(book.store(own.get(), 1, 1)->expression());
    EXPECT_EQ(static_cast<TSExprArchivedReference*>(named.get())->sheetName(), "Sheet1");
    EXPECT_EQ(PasteBook::formula(PasteBook::paste(named.get(), book.sheet(), 2, 1, 0)), "B1");
    TSCell* elsewhere = PasteBook::paste(named.get(), book.second(), 2, 1, 0);
    EXPECT_EQ(PasteBook::formula(elsewhere), "Sheet1!B1");
    EXPECT_EQ(static_cast<TSExprReference*>(elsewhere->expression())->sheet(), book.sheet());

    Ref<TSExpression> plain = book.archivedAt(QStringLiteral("=A1"), 1, 1);
    TSCell* onSecond = PasteBook::paste(plain.get(), book.second(), 1, 1, 0);
    EXPECT_EQ(PasteBook::formula(onSecond), "A1");
    EXPECT_EQ(static_cast<TSExprReference*>(onSecond->expression())->sheet(), book.second());

    // An unknown sheet name falls back to the target's sheet, and no longer prints.
    Ref<TSExpression> keep = book.archivedAt(QStringLiteral("=Sheet2!A1"), 1, 1);
    auto* lost = static_cast<TSExprArchivedReference*>(keep.get());
    lost->setSheetName(QStringLiteral("Gone"));
    EXPECT_EQ(PasteBook::formula(PasteBook::paste(lost, book.sheet(), 1, 2, 0)), "A2");

    // At its own place and without a paste range both modes give the same targets back.
    Ref<TSExpression> same = book.archivedAt(QStringLiteral("=A1+$B$2+SUM(C1:D2)"), 4, 4);
    for (int mode : {0, 1})
        EXPECT_EQ(PasteBook::formula(PasteBook::paste(same.get(), book.sheet(), 4, 4, mode)), "A1+$B$2+SUM(C1:D2)") << mode;
}

TEST(TSExpressionUnarchiver, RelocationShiftsOnlyWhatLiesInsideTheBlock)
{
    PasteBook book;
    const _TSPointRange from{{1, 1}, {2, 2}};  // B2:C3
    const _TSPointRange to{{4, 4}, {4, 4}};    // E5
    struct Row {
        const char* typed;
        const char* expected;
    };
    const Row rows[] = {
        {"=C3", "F6"},
        {"=$C$3", "$F$6"},
        {"=D4", "D4"},
        {"=SUM(B2:C3)", "SUM(E5:F6)"},
        {"=SUM(B2:D4)", "SUM(B2:D4)"},
        {"=Sheet2!C3", "Sheet2!C3"},
    };
    for (const Row& r : rows) {
        TSCell* cell = book.enter(QString::fromUtf8(r.typed), 10, 10);
        Ref<TSExpression> moved = TSExpressionUnarchiver::relocateExpression(cell->expression(), from, to, book.sheet());
        cell->setExpression(moved.get(), false);
        EXPECT_EQ(PasteBook::formula(cell), QString::fromUtf8(r.expected)) << r.typed;
    }

    // A function is renewed even without a reference into the block; numbers and operators
    // alone come back as the very tree.
    TSExpression* sum = book.enter(QStringLiteral("=SUM(A1)"), 10, 11)->expression();
    Ref<TSExpression> renewed = TSExpressionUnarchiver::relocateExpression(sum, from, to, book.sheet());
    EXPECT_NE(renewed.get(), sum);
    EXPECT_EQ(renewed->descriptionWithLocale(TSLocale::internalLocale()), "SUM(A1)");
    TSExpression* numbers = book.enter(QStringLiteral("=1+2"), 10, 12)->expression();
    EXPECT_EQ(TSExpressionUnarchiver::relocateExpression(numbers, from, to, book.sheet()).get(), numbers);
}

TEST(TSExpressionUnarchiver, ReusableFunctionsStayAndTimesAreBoundToTheTarget)
{
    PasteBook book;
    TSExpression* pi = book.enter(QStringLiteral("=PI()"), 0, 0)->expression();
    EXPECT_EQ(PasteBook::paste(pi, book.sheet(), 1, 0, 0)->expression(), pi);
    TSExpression* now = book.enter(QStringLiteral("=NOW()"), 0, 1)->expression();
    EXPECT_NE(PasteBook::paste(now, book.sheet(), 1, 1, 0)->expression(), now);

    auto time = TSExprTime::dateWithCalendarDate(QDateTime(QDate(1904, 1, 1), QTime(12, 30), Qt::UTC));
    auto formula = makeRef<TSExprAdd>(time.get(), TSExprNumber::numberWithDouble(1).get());
    TSCell* target = PasteBook::paste(formula.get(), book.second(), 3, 3, 0);
    auto* pasted = dynamic_cast<TSExprAdd*>(target->expression());
    ASSERT_NE(pasted, nullptr);
    auto* copy = dynamic_cast<TSExprTime*>(pasted->leftExpression());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, time.get());
    EXPECT_EQ(copy->dateValue(), time->dateValue());
    EXPECT_EQ(copy->sheet(), book.second());
    EXPECT_EQ(pasted->rightExpression(), formula->rightExpression());
}
