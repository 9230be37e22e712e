/*
 * Drives a sheet through a fixture and checks what reading, typing, undo, formulas and
 * recalculation leave in its cells. Positions are given column first, then row, both from zero, so
 * (1, 0) is B1 and (0, 2) is A3. The tests fill cells, close each undo step with endEvent(), and
 * then compare values, cell identity or announced changes. Formulas that count their evaluations
 * show how often recalculation runs them, and the last tests cover plain constants kept without a
 * node or even without a cell object. The content parser is shared between tests, so a test that
 * swaps it has to put it back.
 */
#include "AttributedString.h"
#include "NotificationRecorder.h"
#include "SheetTestFixture.h"
#include "Exception.h"
#include "TSChangeController.h"
#include "TSDateSerial.h"
#include "TSExprDate.h"
#include "TSExpressionArchiver.h"
#include "TSParser.h"
#include "TSColumn.h"
#include "TSAttributedString.h"
#include "TSNumberFormatter.h"
#include "TSRow.h"
#include "TSStringAndValue.h"
#include "TSStyle.h"
#include "TSTextFormatter.h"

#include <QColor>
#include <gtest/gtest.h>

namespace {

using SheetCells = CellSheetFixture;

// A volatile formula: a new value on every evaluation.
class TestVolatile : public TSExpression {
public:
    bool isTransient() const override { return true; }
    bool isNumber() const override { return true; }
    // Each read changes the answer: 1, then 2, then 3. Two equal reads of a cell holding this
    // expression therefore prove that the cell serves a stored result and does not evaluate again.
    double doubleValue() const override { return ++evaluations; }
    QString descriptionWithLocale(const QVariantMap&) const override { return QStringLiteral("NOW()"); }
    // Mutable because doubleValue() is const but has to count.
    mutable int evaluations = 0;
};

// Keeps the reported values in order, so a test can check both how many reports came and that the
// last one is 1. It leaves shouldContinue() to the base class.
struct ProgressLog : TSChangeProgressDelegate {
    void setProgress(float p) override { values.push_back(p); }
    std::vector<float> values;
};

} // namespace

TEST_F(SheetCells, ReadersCheckIndexesAndReadEmptyPositions)
{
    // Fills B2 alone, so the checks below meet three kinds of position: negative, just past the
    // filled cell, and far outside it.
    number(1, 1, 2.5);
    EXPECT_EQ(cell(-1, 0), nullptr);
    EXPECT_EQ(cell(0, -1), nullptr);
    EXPECT_EQ(cell(1, 2), nullptr);
    EXPECT_EQ(cell(2, 1), nullptr);
    EXPECT_TRUE(sheet->cellIsNumberAtColumnIndex(1, 1));
    EXPECT_EQ(sheet->cellDoubleValueAtColumnIndex(1, 1), 2.5);
    EXPECT_FALSE(sheet->cellIsNumberAtColumnIndex(0, 0));
    // Column 5 and row 5 lie past everything filled. The readers answer with 0 or a null text
    // there and do not raise.
    EXPECT_EQ(sheet->cellDoubleValueAtColumnIndex(5, 5), 0.0);
    EXPECT_TRUE(sheet->cellContentAtColumnIndex(5, 5).isNull());
    EXPECT_TRUE(sheet->cellCommentAtColumnIndex(1, 1).isNull());
    EXPECT_FALSE(sheet->cellIsDateAtColumnIndex(1, 1));
    // Column 5 was accepted above although nothing stands in it, while 26 is refused: the check is
    // against the limits of the sheet, not against the columns filled so far. The typed readers
    // raise where cell() answers null, and the message names the index at fault.
    EXPECT_EQ(reasonOf([&] { sheet->cellDoubleValueAtColumnIndex(26, 0); }),
              "TSSheet cellAtColumnIndex: atRowIndex: - Invalid columnIndex:26");
    EXPECT_EQ(reasonOf([&] { sheet->cellStringValueAtColumnIndex(0, -2); }),
              "TSSheet cellAtColumnIndex: atRowIndex: - Invalid rowIndex:-2");
}

TEST_F(SheetCells, UsedAreaTakesColumnAndRowIndependently)
{
    // An empty sheet answers -1 for both, which keeps the counts equal to the last index plus one.
    EXPECT_EQ(sheet->usedColumnsRows(), (_TSPoint{-1, -1}));
    number(5, 1, 1);
    number(2, 7, 1);
    // J10 holds only a comment, which is no content, so it must not stretch the used area.
    sheet->setCellComment(QStringLiteral("no expression"), 9, 9);
    // The two parts come from different cells: column 5 from F1 and row 7 from C8. The point (5,
    // 7) itself holds nothing. The counts are one more than the indexes, hence 6 and 8.
    EXPECT_EQ(sheet->usedColumnsRows(), (_TSPoint{5, 7}));
    EXPECT_EQ(sheet->usedColumns(), 6);
    EXPECT_EQ(sheet->usedRows(), 8);
    // A column further right that holds only what is no content does not widen it; the
    // last column reached early still lets the rows below count.
    sheet->setCellComment(QStringLiteral("no expression"), 12, 3);
    EXPECT_EQ(sheet->usedColumnsRows(), (_TSPoint{5, 7}));
    number(12, 0, 1);
    number(3, 20, 1);
    // M1 gives column 12 and D21 gives row 20. A search that stopped once it had met the last
    // column, in row 0, would miss row 20.
    EXPECT_EQ(sheet->usedColumnsRows(), (_TSPoint{12, 20}));
}

TEST_F(SheetCells, CreateCellMakesRowColumnAndTakesInheritedStyle)
{
    bool created = false;
    TSCell* made = sheet->createCellAtColumnIndex(2, 3, &created);
    ASSERT_TRUE(made);
    EXPECT_TRUE(created);
    // The arrays grow up to the index asked for: row 3 needs 4 entries and column 2 needs 3.
    EXPECT_EQ(sheet->rows().size(), 4);
    EXPECT_EQ(sheet->columns().size(), 3);
    EXPECT_EQ(made->style(), sheet->defaultStyle());
    // Asking again returns the same object and sets the flag back to false, so a caller can tell a
    // new cell from one that was there.
    EXPECT_EQ(sheet->createCellAtColumnIndex(2, 3, &created), made);
    EXPECT_FALSE(created);
    EXPECT_EQ(sheet->createCellAtColumnIndex(-1, 3, &created), nullptr);

    // Two separate style objects, because the checks compare pointers to tell which one the new
    // cell took.
    auto rowStyle = makeRef<TSStyle>();
    auto columnStyle = makeRef<TSStyle>();
    sheet->createRowAtIndex(5)->setStyle(rowStyle.get());
    sheet->createColumnAtIndex(4)->setStyle(columnStyle.get());
    // Row 5 and column 4 both carry a style here, and the row wins. Row 6 has none of its own, so
    // the next cell falls back to the column's style.
    EXPECT_EQ(sheet->createCellAtColumnIndex(4, 5)->style(), rowStyle.get());
    EXPECT_EQ(sheet->createCellAtColumnIndex(4, 6)->style(), columnStyle.get());
}

TEST_F(SheetCells, LockedSheetTypingRules)
{
    sheet->setLocked(true);
    // There is no cell at A1 yet, and typing must not create one: a new cell starts locked, so on
    // a locked sheet the text is refused before anything is made.
    sheet->setCellContent(QStringLiteral("1"), 0, 0);
    EXPECT_EQ(cell(0, 0), nullptr);
    sheet->createCellAtColumnIndex(1, 0); // a locked cell
    sheet->setCellContent(QStringLiteral("2"), 1, 0);
    sheet->setCellComment(QStringLiteral("c"), 1, 0);
    EXPECT_EQ(cell(1, 0)->expression(), nullptr);
    EXPECT_TRUE(cell(1, 0)->comment().isNull());

    // Unlocking works while the sheet is locked. It has to make the cell, since an empty position
    // has nowhere to keep the unlocked state.
    sheet->setCellLocked(false, 0, 0); // creates the cell
    ASSERT_TRUE(cell(0, 0));
    sheet->setCellContent(QStringLiteral("12.5"), 0, 0);
    sheet->setCellComment(QStringLiteral("note"), 0, 0);
    EXPECT_EQ(sheet->cellDoubleValueAtColumnIndex(0, 0), 12.5);
    EXPECT_EQ(sheet->cellCommentAtColumnIndex(0, 0), "note");

    // A position without a cell already behaves as locked, so there is nothing to store and no
    // cell is made.
    sheet->setCellLocked(true, 3, 3); // locking an empty position does nothing
    EXPECT_EQ(cell(3, 3), nullptr);
}

TEST_F(SheetCells, TypedContentWithFallbackParserAndTextFormatter)
{
    struct Case {
        QString input;
        bool number;
        double value;
    };
    // All four inputs go into A1 in turn, so each also replaces the content before it. Blanks
    // around a number are ignored and " -1.5e3 " gives -1500, while "1,5" is no number here. What
    // is not a number must come back as text exactly as typed.
    for (const Case& k : {Case{"42", true, 42.0}, Case{" -1.5e3 ", true, -1500.0}, Case{"1,5", false, 0}, Case{"abc", false, 0}}) {
        sheet->setCellContent(k.input, 0, 0);
        EXPECT_EQ(sheet->cellIsNumberAtColumnIndex(0, 0), k.number) << k.input.toStdString();
        if (k.number)
            EXPECT_EQ(sheet->cellDoubleValueAtColumnIndex(0, 0), k.value);
        else
            EXPECT_EQ(sheet->cellStringValueAtColumnIndex(0, 0), k.input);
    }
    Ref<TSStyle> textStyle = sheet->defaultStyle()->convertStyleToFormat(makeRef<TSTextFormatter>().get());
    // The style is set on the row before A3 exists, so the cell created by typing inherits the
    // text format. That format keeps "=A1+1" as a text where it would otherwise be read as a
    // formula.
    sheet->createRowAtIndex(2)->setStyle(textStyle.get());
    sheet->setCellContent(QStringLiteral("=A1+1"), 0, 2);
    EXPECT_TRUE(cell(0, 2)->isString());
    EXPECT_EQ(cell(0, 2)->content(), "=A1+1");

    // A null text takes the content away but leaves the cell object in place.
    sheet->setCellContent(QString(), 0, 0);
    EXPECT_EQ(cell(0, 0)->expression(), nullptr);

    TSSheet::ContentParser installed =
        TSSheet::setContentParser([](const QString& t, TSSheet*) -> Ref<TSExpression> { return TSExprString::stringWithString(t + u'!'); });
    sheet->setCellContent(QStringLiteral("7"), 1, 0);
    // The formula parser the engine installed serves the tests that follow.
    TSSheet::setContentParser(std::move(installed));
    // Checked only after the old parser is back, so a failure here cannot leave the swapped one
    // installed.
    EXPECT_EQ(sheet->cellStringValueAtColumnIndex(1, 0), "7!");
}

TEST_F(SheetCells, ExpressionUndoRedo)
{
    number(0, 0, 1);
    // Closes the undo step. Without it both numbers would fall into one step, and a single undo
    // would go back past the 1.
    endEvent();
    number(0, 0, 2);
    endEvent();
    undo.undo();
    EXPECT_EQ(cell(0, 0)->doubleValue(), 1.0);
    undo.redo();
    EXPECT_EQ(cell(0, 0)->doubleValue(), 2.0);
    // The redo left 2 in the cell. The first of these two undos brings back 1, the second takes
    // back the entry of 1 and with it the cell.
    undo.undo();
    undo.undo(); // the cell made by the first entry goes again
    EXPECT_EQ(cell(0, 0), nullptr);
}

TEST_F(SheetCells, CircularReferenceRaisesButNotWhileUndoing)
{
    number(0, 0, 1);
    sumOf(1, 0, {{0, 0}}); // B1 reads A1
    endEvent();
    Ref<TSExpression> back = makeRef<TestSum>(std::vector<Ref<TSExpression>>{makeRef<TestReference>(cell(1, 0))});
    QString name;
    // Caught by hand and not with EXPECT_THROW, because the name of the exception is what matters.
    try {
        sheet->setCellExpression(back.get(), 0, 0, false); // A1 reads B1: a cycle
    } catch (const Exception& e) {
        name = e.name();
    }
    EXPECT_EQ(name, "CircularReference");
    endEvent();
    // The step being undone and redone is the one that closed the cycle, so replaying it must not
    // raise again. Undo has to end with the plain 1 in A1.
    EXPECT_NO_THROW(undo.undo()); // what the program does after reporting the cycle
    EXPECT_EQ(cell(0, 0)->doubleValue(), 1.0);
    EXPECT_NO_THROW(undo.redo());
}

TEST_F(SheetCells, UndoOfRemovedFormulaCellRestoresCellThenFormula)
{
    number(0, 0, 3);
    sumOf(1, 0, {{0, 0}});
    endEvent();
    // These references keep the cell and its formula alive after the removal, so the test can
    // later check that undo puts back the very same objects and not copies.
    Ref<TSCell> formulaCell = cell(1, 0);
    Ref<TSExpression> formula = formulaCell->expression();
    sheet->removeCellAtColumnIndex(1, 0);
    endEvent();
    EXPECT_EQ(cell(1, 0), nullptr);
    EXPECT_EQ(formulaCell->expression(), nullptr);
    number(0, 0, 4); // the removed cell no longer follows
    endEvent();
    // Steps are taken back newest first: this one returns A1 from 4 to 3, the next one returns B1
    // with its formula. B1 therefore reads 3 again.
    undo.undo();
    undo.undo();
    ASSERT_EQ(cell(1, 0), formulaCell.get());
    EXPECT_EQ(formulaCell->expression(), formula.get());
    EXPECT_EQ(formulaCell->doubleValue(), 3.0);
    // Changing A1 once more shows that the restored formula listens to its source again and does
    // not merely show the old result.
    number(0, 0, 9);
    EXPECT_EQ(formulaCell->doubleValue(), 9.0); // re-attached to what it reads
}

TEST_F(SheetCells, ReplaceCellObjectRebindsFormulasReadingTheOldCell)
{
    number(0, 1, 5);
    sumOf(0, 2, {{0, 1}, {0, 1}}); // A3 = A2 + A2, a reference inside a larger formula
    ASSERT_EQ(cell(0, 2)->doubleValue(), 10.0);

    NotificationRecorder recorder;
    // Replacing a cell by itself changes nothing, so nothing may be announced.
    sheet->replaceCellObjectAtColumnIndex(0, 1, cell(0, 1));
    EXPECT_TRUE(recorder.notifications.empty());

    auto replacement = makeRef<TSCell>(sheet->defaultStyle());
    // The new cell gets its content and is evaluated before it enters the sheet, so that A3 finds
    // a ready 7 in it and becomes 7 + 7 = 14.
    replacement->setExpression(TSExprNumber::numberWithDouble(7).get(), true);
    replacement->executeExpression();
    sheet->replaceCellObjectAtColumnIndex(0, 1, replacement.get());
    EXPECT_EQ(cell(0, 2)->doubleValue(), 14.0);
    // Goes to the new cell. Had A3 stayed bound to the old one, it would remain at 14; both of its
    // references follow and give 16.
    number(0, 1, 8);
    EXPECT_EQ(cell(0, 2)->doubleValue(), 16.0);
    EXPECT_EQ(recorder.summary().last(), "SheetChanged:stringvalue {cell,column,row}");

    recorder.clear();
    // Null removes the cell. The announcement then carries only the column and row, with no cell
    // entry, as the next lines check.
    sheet->replaceCellObjectAtColumnIndex(0, 1, nullptr);
    EXPECT_EQ(cell(0, 1), nullptr);
    EXPECT_EQ(recorder.summary().last(), "SheetChanged:stringvalue {column,row}");
}

TEST_F(SheetCells, CommentAndLockUndo)
{
    // Setting a null comment where no cell stands must not create one.
    sheet->setCellComment(QString(), 0, 0);
    EXPECT_EQ(cell(0, 0), nullptr);
    sheet->setCellComment(QStringLiteral("a"), 0, 0);
    endEvent();
    sheet->setCellComment(QStringLiteral("b"), 0, 0);
    endEvent();
    sheet->setCellLocked(false, 0, 0);
    endEvent();
    // Takes back the unlocking alone. The next undo takes back comment "b" and leaves "a", so each
    // change is a step of its own.
    undo.undo();
    EXPECT_TRUE(cell(0, 0)->isLocked());
    undo.undo();
    EXPECT_EQ(cell(0, 0)->comment(), "a");
}

TEST_F(SheetCells, PastedAndClearedCellsUndoStyleAndFormula)
{
    // A5 = 6 is what the pasted formula must read: moving from B1 to B5 shifts the reference A1
    // down four rows to A5, giving 6 + 1 = 7.
    number(0, 4, 6);
    // Parsed here: another test of this program swaps the typed-content parser.
    sheet->setCellExpression(document->parser()->parseExpression(QStringLiteral("=A1+1"), sheet.get()).get(), 1, 0, false);
    sheet->setCellComment(QStringLiteral("stays"), 1, 0);
    sheet->setCellBackgroundColor(QColor(Qt::red), 1, 0);
    endEvent();
    // B1's formula in archived form, pasted at B5 as a copy: re-anchored there.
    auto source = makeRef<TSCell>(cell(1, 0)->style());
    // The source cell is built with a null controller and the archived formula, so it stands
    // outside the sheet and still has to be resolved at the place where it is pasted.
    source->setExpressionWithController(TSExpressionArchiver::archivedExpression(cell(1, 0)->expression()).get(), nullptr);
    sheet->pasteCell(source.get(), 1, 4, 0);
    EXPECT_EQ(cell(1, 4)->content(), QStringLiteral("=A5+1"));
    EXPECT_EQ(cell(1, 4)->doubleValue(), 7.0);
    EXPECT_EQ(cell(1, 4)->style()->backgroundColor(), QColor(Qt::red));
    EXPECT_TRUE(cell(1, 4)->comment().isNull());
    // A missing source and a position off the sheet both raise. Neither is passed over in silence.
    EXPECT_THROW(sheet->pasteCell(nullptr, 0, 0, 0), Exception);
    EXPECT_THROW(sheet->pasteCell(source.get(), -2, 0, 0), Exception);
    endEvent();

    // Held so that the check after clearing can compare identity: clearing empties the cell and
    // does not replace it.
    Ref<TSCell> b1(cell(1, 0));
    sheet->clearCellAtColumnIndex(1, 0);
    EXPECT_EQ(cell(1, 0), b1.get()) << "the cell object stays";
    EXPECT_EQ(b1->expression(), nullptr);
    EXPECT_EQ(b1->comment(), QStringLiteral("stays"));
    // Clearing drops the formula and returns the style to the default, but the comment survives.
    EXPECT_EQ(b1->style(), sheet->defaultStyle());
    sheet->clearCellAtColumnIndex(7, 7); // no cell: nothing
    EXPECT_EQ(cell(7, 7), nullptr);
    endEvent();
    // One undo has to bring back both the formula and the red background, as the clearing was a
    // single step.
    undo.undo();
    EXPECT_EQ(b1->content(), QStringLiteral("=A1+1"));
    EXPECT_EQ(b1->style()->backgroundColor(), QColor(Qt::red));
}

TEST_F(SheetCells, UniqueStringsInRowOrderWithPrefix)
{
    // The mixed case is deliberate: the prefix is matched without regard to case, but duplicates
    // are found with regard to it. "ab" thus finds "Abc", "abd" and "abc", drops the second "Abc",
    // and skips "xab", which holds the prefix but does not begin with it.
    const QStringList column{"Abc", "xab", "abd", "Abc", "abc"};
    for (int r = 0; r < column.size(); ++r)
        text(0, r, column[r]);
    // The range below reaches this number and goes on past the last row, but only texts are
    // listed.
    number(0, 5, 1);
    EXPECT_EQ(sheet->uniqueStringsForColumn(0, 0, 9, QStringLiteral("ab")), (QStringList{"Abc", "abd", "abc"}));
    EXPECT_EQ(sheet->uniqueStringsForColumn(0, 0, 9), (QStringList{"Abc", "xab", "abd", "abc"}));
    // Both row limits are included: rows 1 and 2 give two texts.
    EXPECT_EQ(sheet->uniqueStringsForColumn(0, 1, 2), (QStringList{"xab", "abd"}));
    EXPECT_TRUE(sheet->uniqueStringsForColumn(3, 0, 9).isEmpty());
}

TEST_F(SheetCells, UniqueStringsAndValuesForAutofilter)
{
    // The rows are: number 5, "word", no row, text "5", and a row without a cell in this column.
    // Entries are told apart by their shown text, so the two fives share one entry, and the two
    // empty positions share one null entry.
    number(0, 0, 5);
    text(0, 1, QStringLiteral("word"));
    text(0, 3, QStringLiteral("5"));
    sheet->createCellAtColumnIndex(1, 4); // row 4 exists; column 0 has no cell there
    const QList<TSStringAndValue> all = sheet->uniqueStringsAndValuesForColumn(0, 0, 4, false);
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[0].string(), QVariant(QStringLiteral("5")));
    EXPECT_EQ(all[0].value(), QVariant(5.0)); // the number's row came first
    EXPECT_EQ(all[1].value(), QVariant(QStringLiteral("word")));
    EXPECT_TRUE(TSStringAndValue::isNull(all[2].string()));
    EXPECT_TRUE(TSStringAndValue::isNull(all[2].value()));

    // Rows past the row array are positions without cell too, unless rows must be visible.
    EXPECT_EQ(sheet->uniqueStringsAndValuesForColumn(0, 0, 1, false).size(), 2);
    // However many rows past the end are asked for, they add to the one null entry only, so the
    // count stays at 3.
    EXPECT_EQ(sheet->uniqueStringsAndValuesForColumn(0, 0, 50, false).size(), 3);
    EXPECT_EQ(sheet->uniqueStringsAndValuesForColumn(0, 0, 3, true).size(), 2); // row 2 has no row object

    // With row 1 hidden, "word" drops out. Row 0 gives the 5, row 3 repeats it, and row 4 exists
    // and is visible, so its empty position gives the null entry.
    sheet->rowAtIndex(1)->setHidden(true);
    const QList<TSStringAndValue> visible = sheet->uniqueStringsAndValuesForColumn(0, 0, 4, true);
    ASSERT_EQ(visible.size(), 2);
    EXPECT_EQ(visible[0].value(), QVariant(5.0));
    EXPECT_TRUE(TSStringAndValue::isNull(visible[1].string()));
}

TEST(StringAndValue, ComparesTextsWithTheStringAndOthersWithTheValue)
{
    // The text and the value are kept side by side. A text argument is compared with "10", so
    // "10.0" fails even though it is the same number, while the integer 10 is compared with 10.0
    // and matches.
    const TSStringAndValue entry(QStringLiteral("10"), 10.0);
    EXPECT_TRUE(entry.isEqual(QVariant(QStringLiteral("10"))));
    EXPECT_TRUE(entry.isEqual(QVariant(10)));
    EXPECT_FALSE(entry.isEqual(QVariant(QStringLiteral("10.0"))));
    EXPECT_FALSE(entry.isEqual(QVariant()));
    // The null marker equals itself, but not the number 0, so an empty position is not taken for a
    // zero.
    const TSStringAndValue none(TSStringAndValue::null(), TSStringAndValue::null());
    EXPECT_TRUE(none.isEqual(TSStringAndValue::null()));
    EXPECT_FALSE(none.isEqual(QVariant(0)));
}

TEST_F(SheetCells, ObserverAtPositionCreatesTheCell)
{
    auto observer = makeRef<TSExpression>();
    // A null observer must not create a cell as a side effect.
    sheet->addObserver(nullptr, 2, 2);
    EXPECT_EQ(sheet->cellAtColumnIndex(2, 2), nullptr);
    sheet->removeObserver(observer.get(), 2, 2); // nothing to remove from
    // There must be a cell to hold the observer, so this call creates one at the empty position.
    sheet->addObserver(observer.get(), 2, 2);
    TSCell* cell = sheet->cellAtColumnIndex(2, 2);
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(cell->hasObservers(ObservationKey::value()));
    sheet->removeObserver(observer.get(), 2, 2);
    EXPECT_FALSE(cell->hasObservers(ObservationKey::value()));
}

TEST_F(SheetCells, NonEmptyRunsInColumn)
{
    for (int r = 3; r <= 6; ++r)
        number(0, r, r);
    // A3 gets a cell without content directly above the filled A4 to A7. For these searches it
    // counts as part of the run.
    sheet->createCellAtColumnIndex(0, 2);
    EXPECT_EQ(sheet->firstNonEmptyCellInColumn(0, 6), 2);
    // The start row itself is not an answer: from row 2 the search looks further up, finds no cell
    // in row 1, and reports that there is none.
    EXPECT_EQ(sheet->firstNonEmptyCellInColumn(0, 2), NSNotFound);
    EXPECT_EQ(sheet->lastNonEmptyCellInColumn(0, 3), 6);
}

TEST_F(SheetCells, NextAndPreviousUnlockedCell)
{
    sheet->createCellAtColumnIndex(3, 4); // sets 4 columns x 5 rows, all locked
    struct Case {
        _TSPoint from;
        _TSPoint next;
        _TSPoint previous;
    };
    // While every cell is locked, the search comes back to where it started.
    EXPECT_EQ(sheet->nextUnlockedCell({1, 1}), (_TSPoint{1, 1}));
    sheet->setCellLocked(false, 2, 1);
    sheet->setCellLocked(false, 0, 3);
    // With C2 and A4 unlocked, the search runs along each row and then on to the next, wrapping at
    // the ends. From D2 the next is A4 and the previous C2; from B5 the next wraps round to C2.
    // The start is passed over when another unlocked cell exists, and a start outside the sheet,
    // such as (9, 9), is allowed.
    for (const Case& k : {Case{{0, 0}, {2, 1}, {0, 3}}, Case{{2, 1}, {0, 3}, {0, 3}}, Case{{3, 1}, {0, 3}, {2, 1}},
                          Case{{1, 4}, {2, 1}, {0, 3}}, Case{{0, 3}, {2, 1}, {2, 1}}, Case{{9, 9}, {2, 1}, {0, 3}}}) {
        EXPECT_EQ(sheet->nextUnlockedCell(k.from), k.next) << k.from.column << "," << k.from.row;
        EXPECT_EQ(sheet->previousUnlockedCell(k.from), k.previous) << k.from.column << "," << k.from.row;
    }
}

TEST_F(SheetCells, DataRange)
{
    EXPECT_EQ(sheet->dataRangeFromPoint({0, 0}), TSNotFoundRange);
    // Fills A1 to D9. The row made below without cells and the missing row after it separate this
    // block from the lone A12.
    for (int r = 0; r <= 8; ++r)
        for (int c = 0; c <= 3; ++c)
            number(c, r, 1);
    sheet->createRowAtIndex(9);
    number(0, 11, 1);
    struct Case {
        _TSPoint from;
        _TSPointRange range;
    };
    // The range starts at the given point and runs to the end of the block, never back to its
    // beginning: C4 gives C4 to D9. From the gap at A11 it moves down to A12. A column right of
    // the data, a negative one, or a row below the last gives no range.
    for (const Case& k : {Case{{0, 0}, {{0, 0}, {3, 8}}}, Case{{2, 3}, {{2, 3}, {3, 8}}}, Case{{0, 10}, {{0, 11}, {0, 11}}},
                          Case{{4, 0}, TSNotFoundRange}, Case{{-1, 0}, TSNotFoundRange}, Case{{0, 12}, TSNotFoundRange}}) {
        const _TSPointRange got = sheet->dataRangeFromPoint(k.from);
        EXPECT_EQ(got.from, k.range.from) << k.from.column << "," << k.from.row;
        EXPECT_EQ(got.to, k.range.to) << k.from.column << "," << k.from.row;
    }
    sheet->createCellAtColumnIndex(1, 4); // an empty cell ends nothing but counts as no data
    EXPECT_EQ(sheet->dataRangeFromPoint({0, 0}).to, (_TSPoint{3, 8}));
}

TEST_F(SheetCells, RecalculateEvaluatesEachFormulaOnceInDependencyOrder)
{
    number(0, 0, 1);
    // A chain written bottom-up: A4 reads A3 reads A2 reads A1.
    sumOf(0, 3, {{0, 2}});
    sumOf(0, 2, {{0, 1}});
    sumOf(0, 1, {{0, 0}});
    // B1 reads three links of the chain, so naive propagation could evaluate it once for each of
    // them. Evaluated after all three, it needs one run.
    sumOf(1, 0, {{0, 1}, {0, 2}, {0, 3}});
    std::vector<TestSum*> sums;
    for (auto p : {_TSPoint{0, 1}, _TSPoint{0, 2}, _TSPoint{0, 3}, _TSPoint{1, 0}})
        sums.push_back(static_cast<TestSum*>(cell(p.column, p.row)->expression()));
    // Change A1 silently, as a loader would, so only recalculation brings the sums up to date.
    cell(0, 0)->setExpression(TSExprNumber::numberWithDouble(5).get(), true);
    cell(0, 0)->executeExpression();
    // Entering the formulas has already evaluated them, so the counters start again from zero.
    for (TestSum* s : sums)
        s->evaluations = 0;
    ProgressLog progress;
    sheet->recalculate(&progress);
    for (TestSum* s : sums)
        EXPECT_EQ(s->evaluations, 1);
    EXPECT_EQ(cell(0, 3)->doubleValue(), 5.0);
    // A2, A3 and A4 all become 5, and B1 adds them to 15. Evaluated too early, it would still
    // contain a 1.
    EXPECT_EQ(cell(1, 0)->doubleValue(), 15.0);
    ASSERT_FALSE(progress.values.empty());
    EXPECT_EQ(progress.values.back(), 1.0f);
    // At most one report for each of the four formulas, and the last one is exactly 1.
    EXPECT_LE(progress.values.size(), 4u);
}

// A loaded file may hold a cell that reads itself: it stays out of the recalculation like any
// cell on a cycle, and every other formula is still brought up to date.
TEST_F(SheetCells, RecalculateLeavesASelfReadingCellOutAndEvaluatesTheRest)
{
    number(0, 0, 1);
    sumOf(0, 1, {{0, 0}});
    // C1 reads itself, stored as a loader would, past the cycle check.
    sheet->createCellAtColumnIndex(2, 0)->setExpression(
        makeRef<TestSum>(std::vector<Ref<TSExpression>>{makeRef<TestReference>(cell(2, 0))}).get(), true);
    // A3 is entered after the cell that reads itself and does not depend on it, so it has to
    // follow A1 from 1 to 5 through A2.
    sumOf(0, 2, {{0, 1}});
    cell(0, 0)->setExpression(TSExprNumber::numberWithDouble(5).get(), true);
    cell(0, 0)->executeExpression();
    sheet->recalculate();
    EXPECT_EQ(cell(0, 1)->doubleValue(), 5.0);
    EXPECT_EQ(cell(0, 2)->doubleValue(), 5.0);
}

// A delegate that says stop ends the work between cells in either phase; nothing is left
// half collected, so the next change recalculates the whole chain again.
TEST_F(SheetCells, RecalculateStopsWhereTheDelegateSaysAndLeavesNothingBehind)
{
    // Grants the first allowed questions and refuses the next. With 3 allowed, the fourth is
    // refused and asked ends at 4; a higher count would mean that the work went on asking after
    // the refusal.
    struct Stopper : TSChangeProgressDelegate {
        int allowed;
        int asked = 0;
        explicit Stopper(int allowed) : allowed(allowed) {}
        void setProgress(float) override {}
        bool shouldContinue() override { return ++asked <= allowed; }
    };
    // A chain of 149 formulas below A1, long enough for a refusal to fall in the middle of the
    // work.
    constexpr int n = 150;
    number(0, 0, 1);
    for (int r = 1; r < n; ++r)
        sumOf(0, r, {{0, r - 1}});
    std::vector<TestSum*> sums;
    for (int r = 1; r < n; ++r)
        sums.push_back(static_cast<TestSum*>(cell(0, r)->expression()));
    for (const int allowed : {0, 3, 12}) { // at the first question, later while collecting, while evaluating
        // Gives A1 the values 2, 5 and 14 in the three rounds, so there is a new value to carry
        // down each time.
        cell(0, 0)->setExpression(TSExprNumber::numberWithDouble(allowed + 2).get(), true);
        cell(0, 0)->executeExpression();
        for (TestSum* s : sums)
            s->evaluations = 0;
        Stopper stopper(allowed);
        sheet->recalculate(&stopper);
        int evaluated = 0;
        for (TestSum* s : sums)
            evaluated += s->evaluations;
        // Fewer than 149 evaluations prove that the work was really cut short.
        EXPECT_LT(evaluated, n - 1) << allowed;
        EXPECT_EQ(stopper.asked, allowed + 1) << "asked again after stopping";
    }
    // An ordinary change must still travel the whole chain to A150. Marks left over from a stopped
    // run could make some cells look already handled and break the chain there.
    sheet->setCellExpression(TSExprNumber::numberWithDouble(7).get(), 0, 0, false);
    EXPECT_EQ(cell(0, n - 1)->doubleValue(), 7.0);
    ProgressLog all;
    sheet->recalculate(&all);
    EXPECT_EQ(cell(0, n - 1)->doubleValue(), 7.0);
}

TEST_F(SheetCells, VolatileCellsRecomputeWithUndo)
{
    // With no volatile cell in the sheet there is nothing to update, and the answer is false.
    EXPECT_FALSE(sheet->updateTransient());
    auto now = makeRef<TestVolatile>();
    sheet->setCellExpression(now.get(), 0, 0, false);
    sumOf(1, 0, {{0, 0}});
    endEvent();
    const double first = cell(0, 0)->doubleValue();
    // The explicit group makes the update one undo step, covering A1 and the B1 that follows it.
    undo.beginUndoGrouping();
    EXPECT_TRUE(sheet->updateTransient());
    undo.endUndoGrouping();
    // One step higher means that A1 was evaluated once. B1 showing the same number means that it
    // used the stored result, since reading the expression again would have counted further.
    EXPECT_EQ(cell(0, 0)->doubleValue(), first + 1);
    EXPECT_EQ(cell(1, 0)->doubleValue(), first + 1);
    undo.undo();
    // Undo has to bring back the old result itself: evaluating the volatile formula again could
    // only give a higher number.
    EXPECT_EQ(cell(0, 0)->doubleValue(), first);
    EXPECT_EQ(cell(1, 0)->doubleValue(), first);
    undo.redo();
    // Only a greater value is asked for, since redo may evaluate the formula anew. What must hold
    // is that B1 agrees with A1.
    EXPECT_GT(cell(0, 0)->doubleValue(), first);
    EXPECT_EQ(cell(1, 0)->doubleValue(), cell(0, 0)->doubleValue());
}

TEST_F(SheetCells, LoneVolatileCellWithoutReadersRecomputes)
{
    auto now = makeRef<TestVolatile>();
    sheet->setCellExpression(now.get(), 2, 2, false);
    // Taken after entry, so the evaluations made while entering do not matter. The update and the
    // full recalculation then add exactly one each.
    const int before = now->evaluations;
    EXPECT_TRUE(sheet->updateTransient());
    EXPECT_EQ(now->evaluations, before + 1);
    sheet->recalculate();
    EXPECT_EQ(now->evaluations, before + 2);
}

TEST_F(SheetCells, RecalculateColumnTakesItsFormulasAndTheirReaders)
{
    number(0, 0, 1);
    sumOf(1, 0, {{0, 0}});
    sumOf(2, 0, {{1, 0}});
    sumOf(0, 1, {{0, 0}});
    auto* b = static_cast<TestSum*>(cell(1, 0)->expression());
    auto* c = static_cast<TestSum*>(cell(2, 0)->expression());
    auto* a2 = static_cast<TestSum*>(cell(0, 1)->expression());
    b->evaluations = c->evaluations = a2->evaluations = 0;
    // B1 stands in the column, and C1 is outside it but reads B1, so both run. A2 reads only A1,
    // which is not recalculated, and must stay untouched.
    sheet->recalculateColumn(sheet->columnAtIndex(1));
    EXPECT_EQ(b->evaluations, 1);
    EXPECT_EQ(c->evaluations, 1);
    EXPECT_EQ(a2->evaluations, 0);
}

// Arithmetic over plain numbers is evaluated in one walk; anything else on the way (a text, a
// time, an error, a broken reference, a division by zero, an overflow) must come out as the
// typed values give it, the first error read winning, when typed and when recalculated.
TEST_F(SheetCells, ArithmeticOverNumbersAndWhatIsNoPlainNumber)
{
    number(0, 0, 6); // A1
    text(0, 1, QStringLiteral("x")); // A2
    sheet->setCellContent(QStringLiteral("=1/0"), 0, 2); // A3: an error
    const Ref<TSStyle> decimals = sheet->defaultStyle()->convertStyleToFormat(TSNumberFormatter::formatterWithDecimals(2, true).get());
    // Stores 2.5 through the call that keeps no cell object, so a formula reading A5 also covers
    // numbers kept as their parts.
    ASSERT_TRUE(sheet->keepPlainNumberAtColumnIndex(0, 4, decimals.get(), 2.5)); // A5: kept as its parts
    const auto timeOf = [](double serial) { return TSExprTime::dateWithCalendarDate(dateWithDouble(serial, TSDocument::DefaultDateOffset)); };
    sheet->setCellExpression(timeOf(0.75).get(), 1, 0, false); // B1
    sheet->setCellExpression(timeOf(0.25).get(), 1, 1, false); // B2
    // Row 29 lies below all the formulas, which fill rows 0 to 15 of column D, so its removal
    // later breaks references without moving a formula.
    number(0, 29, 1); // A30, whose row goes
    struct Case {
        const char* formula;
        const char* shown;
    };
    // Some results worked out with A1 = 6 and A5 = 2.5: 6*2+2.5 is 14.5, and -6% plus 36 is 35.94.
    // 6*1E308 is beyond what a double can hold, and the root of -1 is no number, so both give
    // #NUM!. 0/0 counts as a division by zero, and 0^0 is 1, which leaves 6.
    const Case cases[] = {
        {"=A1*2+A5", "14.5"},
        {"=-A1%+(A1)^2", "35.94"},
        {"=+A4*3+1", "1"}, // an empty cell reads as 0
        {"=Z99-A1", "-6"}, // so does a position without a cell
        {"=A1/(A1-A1)", "#DIV/0!"},
        {"=(A1-A1)/(A1-A1)", "#DIV/0!"},
        {"=A1*1E308*10", "#NUM!"},
        {"=(A1-7)^0.5", "#NUM!"},
        {"=0^0*A1", "6"},
        {"=A2+1", "#VALUE!"},
        {"=A1+A2", "#VALUE!"},
        {"=A3+A1", "#DIV/0!"},
        {"=(A2+A3)/0", "#DIV/0!"}, // the divisor is read first
        {"=B1+1", "1.75"}, // a time and a number make a number
        {"=A30/0", "#DIV/0!"},
        {"=A30+A2", "#VALUE!"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        sheet->setCellContent(QString::fromUtf8(cases[i].formula), 3, int(i));
    // The kind of the result matters as well as its value: 0.75 - 0.25 stays a time of 0.5, while
    // a time multiplied by 1 becomes the plain number 0.75.
    sheet->setCellContent(QStringLiteral("=B1-B2"), 4, 0); // two times make a time
    sheet->setCellContent(QStringLiteral("=B1*1"), 4, 1);
    // Runs the same expectations after each stage. The formulas listed in broken must show #REF!
    // and no longer their usual result.
    const auto check = [&](const char* when, const std::vector<std::string>& broken) {
        SCOPED_TRACE(when);
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            const std::string formula = cases[i].formula;
            const bool isBroken = std::find(broken.begin(), broken.end(), formula) != broken.end();
            EXPECT_EQ(cell(3, int(i))->stringValue(), isBroken ? "#REF!" : cases[i].shown) << formula;
        }
        EXPECT_TRUE(cell(4, 0)->isDate());
        EXPECT_TRUE(cell(4, 0)->isTime());
        EXPECT_EQ(cell(4, 0)->doubleValue(), 0.5);
        EXPECT_FALSE(cell(4, 1)->isDate());
        EXPECT_EQ(cell(4, 1)->doubleValue(), 0.75);
    };
    check("typed", {});
    // Typing and recalculation have to agree, so nothing is changed between these two checks.
    sheet->recalculate();
    check("recalculated", {});
    // A reference whose row went raises before the division by zero after it.
    sheet->removeRowAtIndex(29);
    sheet->recalculate();
    check("with a broken reference", {"=A30/0", "=A30+A2"});
}

// A typed plain number or text is kept as its value alone. Side by side with the same content
// whose node the test still holds (so the cell keeps it), it must read, show, restyle,
// announce and clear alike.
TEST_F(SheetCells, APlainConstantKeptAsItsValueBehavesLikeItsNode)
{
    Ref<TSStyle> wholeNumbers = sheet->defaultStyle()->convertStyleToFormat(TSNumberFormatter::formatterWithDecimals(0).get());
    NotificationRecorder recorder;
    int r = 0;
    // Covers a fraction, a negative, a text, an exponent, a percentage, a leading apostrophe and a
    // value that rounds to 0. Column A takes each as typed, column B the parsed node.
    for (const QString input : {"12.5", "-3", "abc", "1e3", "50%", "'7", "0.1"}) {
        const std::string label = input.toStdString();
        recorder.clear();
        sheet->setCellContent(input, 0, r);
        // Read before the recorder is cleared for the second cell, so each list holds the changes
        // of one cell alone.
        const QStringList typedChanges = recorder.sheetChanges(sheet.get());
        Ref<TSExpression> held = TSSheet::parseContent(input, sheet.get());
        recorder.clear();
        sheet->setCellExpression(held.get(), 1, r, true);
        EXPECT_EQ(typedChanges, recorder.sheetChanges(sheet.get())) << label;
        TSCell* kept = cell(0, r);
        TSCell* node = cell(1, r);
        ASSERT_TRUE(kept && node);
        EXPECT_EQ(node->expression(), held.get()) << label;
        // Compares every way of reading the two cells and names the input and the step on failure.
        // Numeric values are compared only for numbers.
        const auto same = [&](const char* step) {
            EXPECT_EQ(kept->stringValue(), node->stringValue()) << label << ' ' << step;
            EXPECT_EQ(kept->content(), node->content()) << label << ' ' << step;
            EXPECT_EQ(kept->attributedContent().string(), node->attributedContent().string()) << label << ' ' << step;
            EXPECT_EQ(kept->isNumber(), node->isNumber()) << label << ' ' << step;
            EXPECT_EQ(kept->isString(), node->isString()) << label << ' ' << step;
            EXPECT_EQ(kept->horizontalAlignment(), node->horizontalAlignment()) << label << ' ' << step;
            EXPECT_EQ(kept->stringValueWithLocaleIdentifier(QString()), node->stringValueWithLocaleIdentifier(QString()))
                << label << ' ' << step;
            if (node->isNumber())
                EXPECT_EQ(kept->doubleValue(), node->doubleValue()) << label << ' ' << step;
        };
        same("typed");
        recorder.clear();
        // The cells are restyled one at a time, each with a cleared recorder, so a missing or
        // extra announcement on either side shows up.
        kept->setStyle(wholeNumbers.get());
        const QStringList keptRestyled = recorder.sheetChanges(sheet.get());
        recorder.clear();
        node->setStyle(wholeNumbers.get());
        EXPECT_EQ(keptRestyled, recorder.sheetChanges(sheet.get())) << label;
        same("restyled");
        kept->recalculate(nullptr);
        node->recalculate(nullptr);
        same("recalculated");
        ++r;
    }
    // Without decimals, 12.5 is shown as "13" and 0.1 as "0", which proves that the new style
    // really took effect on both cells.
    EXPECT_EQ(cell(0, 0)->stringValue(), "13");
    EXPECT_EQ(cell(0, 6)->stringValue(), "0");
}

TEST_F(SheetCells, APlainConstantsNodeIsMadeWhenAskedAndThenKept)
{
    sheet->setCellContent(QStringLiteral("12.5"), 0, 0);
    TSCell* a1 = cell(0, 0);
    // Has to come before expression(), which makes a node and leaves it in the cell.
    ASSERT_TRUE(a1->hasPlainConstant());
    // Walkers get a node the cell does not keep.
    EXPECT_NE(a1->contentNode(), a1->contentNode());
    EXPECT_DOUBLE_EQ(a1->contentNode()->doubleValue(), 12.5);
    // From here on the cell owns a node: asking again gives the same one, and contentNode() now
    // returns it too, where it made a new one on each call before.
    TSExpression* made = a1->expression();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->doubleValue(), 12.5);
    EXPECT_EQ(a1->expression(), made);
    EXPECT_EQ(a1->contentNode().get(), made);
    // A node made late must still know its sheet, just like one set when the content was entered.
    EXPECT_EQ(made->sheet(), sheet.get());
}

TEST_F(SheetCells, APlainConstantKeptAsItsValueClearsChangesAndUndoes)
{
    sheet->setCellContent(QStringLiteral("2"), 0, 0);
    sumOf(1, 0, {{0, 0}});
    EXPECT_EQ(sheet->cellDoubleValueAtColumnIndex(1, 0), 2.0);
    endEvent();
    sheet->setCellContent(QStringLiteral("5"), 0, 0);
    EXPECT_EQ(sheet->cellDoubleValueAtColumnIndex(1, 0), 5.0);
    endEvent();
    // The undo step has to bring back a plain 2 and also tell the formula in B1, which goes from 5
    // back to 2.
    undo.undo();
    EXPECT_EQ(cell(0, 0)->stringValue(), "2");
    EXPECT_EQ(sheet->cellDoubleValueAtColumnIndex(1, 0), 2.0);
    undo.redo();
    EXPECT_EQ(sheet->cellDoubleValueAtColumnIndex(1, 0), 5.0);

    // Clearing a cell that keeps no node still clears it.
    sheet->setCellContent(QStringLiteral("4"), 0, 0);
    EXPECT_EQ(sheet->cellDoubleValueAtColumnIndex(1, 0), 4.0);
    // There is no node to take away here, yet the kept value must go and B1 must hear of it,
    // falling from 4 to 0.
    cell(0, 0)->setExpression(nullptr, false);
    EXPECT_FALSE(cell(0, 0)->hasContent());
    EXPECT_TRUE(cell(0, 0)->stringValue().isNull());
    EXPECT_EQ(sheet->cellDoubleValueAtColumnIndex(1, 0), 0.0);
}

// A row keeps a plain number or text cell nobody else holds as its parts; asking for it makes a cell
// that reads, shows and answers its place as before, and the same one from then on.
TEST_F(SheetCells, APlainValueKeptAsItsPartsComesBackAsTheSameCell)
{
    Ref<TSStyle> wholeNumbers = sheet->defaultStyle()->convertStyleToFormat(TSNumberFormatter::formatterWithDecimals(0).get());
    sheet->setCellContent(QStringLiteral("2.5"), 0, 0);
    sheet->setCellContent(QStringLiteral("7.25"), 2, 0);
    cell(2, 0)->setStyle(wholeNumbers.get());
    sheet->setCellContent(QStringLiteral("3"), 3, 0);
    // D1 gets a comment and E1 is held by a reference below, two reasons for a cell to stay an
    // object. A1, C1 and F1 have neither.
    sheet->setCellComment(QStringLiteral("note"), 3, 0);
    sheet->setCellContent(QStringLiteral("4"), 4, 0);
    Ref<TSCell> held(cell(4, 0));
    sheet->setCellContent(QStringLiteral("text"), 5, 0);
    const QStringList shown{cell(0, 0)->stringValue(), cell(2, 0)->stringValue()};
    TSRow* row = sheet->rowAtIndex(0);
    // A copy and not a reference, so that it still shows the counts from before compacting.
    const TSRowCells::Summary before = row->cells().summary();

    sheet->compactCells();
    int unmade = 0;
    // Asks the iterator whether the cell is made, which does not make it. Fetching cells with
    // cell() here would spoil the count.
    for (auto it = row->cells().cbegin(); it != row->cells().cend(); ++it)
        unmade += it.isMade() ? 0 : 1;
    // The commented cell and the held one stay made.
    EXPECT_EQ(unmade, 3);
    const TSRowCells::Summary& after = row->cells().summary();
    // Cells kept as parts still count in the row's totals of locked cells and styles, so these
    // must not change.
    EXPECT_EQ(after.locked, before.locked);
    EXPECT_EQ(after.unlocked, before.unlocked);
    EXPECT_EQ(after.styleCount, before.styleCount);
    EXPECT_EQ(sheet->usedColumnsRows(), (_TSPoint{5, 0}));

    // Fetching makes the cells again. Asking a second time has to give the same object, or two
    // holders could change different cells for one position.
    TSCell* a1 = cell(0, 0);
    TSCell* c1 = cell(2, 0);
    ASSERT_TRUE(a1 && c1);
    EXPECT_EQ(cell(0, 0), a1);
    EXPECT_EQ((QStringList{a1->stringValue(), c1->stringValue()}), shown);
    EXPECT_EQ(c1->stringValue(), "7");
    EXPECT_EQ(c1->style(), wholeNumbers.get());
    EXPECT_EQ(a1->point(), (_TSPoint{0, 0}));
    EXPECT_EQ(c1->point(), (_TSPoint{2, 0}));
    EXPECT_EQ(a1->content(), "2.5");
    EXPECT_TRUE(a1->isLocked());
    EXPECT_EQ(cell(4, 0), held.get());
    EXPECT_EQ(cell(3, 0)->comment(), "note");
    EXPECT_EQ(cell(5, 0)->stringValue(), "text");
    EXPECT_TRUE(cell(5, 0)->isString());
    EXPECT_EQ(cell(5, 0)->content(), "text");

    // A made cell is a cell like any: a formula reads it and follows its changes.
    sumOf(1, 0, {{0, 0}, {2, 0}});
    // 2.5 + 7.25 = 9.75: the sum uses the full value of C1, although the cell shows "7".
    EXPECT_EQ(sheet->cellDoubleValueAtColumnIndex(1, 0), 9.75);
    sheet->compactCells();
    EXPECT_EQ(cell(0, 0), a1) << "a cell a formula reads is never let go";
    endEvent();
    sheet->setCellContent(QStringLiteral("10"), 0, 0);
    // 10 + 7.25 = 17.25. The formula kept its link to A1 through the second compacting.
    EXPECT_EQ(sheet->cellDoubleValueAtColumnIndex(1, 0), 17.25);
    endEvent();
    undo.undo();
    EXPECT_EQ(sheet->cellDoubleValueAtColumnIndex(1, 0), 9.75);
}

TEST_F(SheetCells, RowsKeptAsPartsAreRemovedAndClosedWithoutMakingTheirCells)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            sheet->setCellContent(c == 2 ? QStringLiteral("t%1").arg(r) : QString::number(r * 3 + c), c, r);
    sheet->compactCells();
    // Empties B2 in a row kept as parts. Either no cell or a cell without content is acceptable
    // afterwards, and the neighbour "t1" must not be disturbed.
    sheet->setCellContent(QString(), 1, 1);
    EXPECT_FALSE(cell(1, 1) && cell(1, 1)->hasContent());
    EXPECT_EQ(sheet->cellStringValueAtColumnIndex(2, 1), "t1");
    sheet->compactCells();
    sheet->removeRowAtIndex(0);
    // The old row 1 (3, nothing, "t1") moves up to row 0, and the old row 2 to row 1, so "3" and
    // "t2" show that the parts moved with their rows.
    EXPECT_EQ(sheet->cellStringValueAtColumnIndex(0, 0), "3");
    EXPECT_EQ(sheet->cellStringValueAtColumnIndex(2, 1), "t2");
    // Compacts once more so that the sheet is torn down while its rows hold parts.
    sheet->compactCells();
}

// A cell kept as its parts holds no link to its column: made later, it stands in the column
// its key names, wherever that column has moved.
TEST_F(SheetCells, ACellKeptAsPartsIsMadeInItsColumnAfterTheColumnsMove)
{
    for (int c = 0; c < 4; ++c)
        sheet->setCellContent(c == 3 ? QStringLiteral("d") : QString::number(c + 1), c, 0);
    sheet->compactCells();
    // Starting from 1, 2, 3, d, the insertion gives empty, 1, 2, 3, d. Moving index 4 to 1 gives
    // empty, d, 1, 2, 3, and removing index 3 takes out the 2. What remains is empty, d, 1, 3.
    sheet->insertColumn(makeRef<TSColumn>().get(), 0);
    sheet->moveColumnFromIndex(4, 1);
    sheet->removeColumnAtIndex(3);
    const struct {
        int column;
        QString shown;
    } expected[] = {{1, "d"}, {2, "1"}, {3, "3"}};
    for (const auto& e : expected) {
        TSCell* made = cell(e.column, 0);
        ASSERT_TRUE(made) << e.column;
        EXPECT_EQ(made->stringValue(), e.shown) << e.column;
        EXPECT_EQ(made->point(), (_TSPoint{e.column, 0})) << e.column;
        // The text alone could be right in a wrongly linked cell, so the column object is compared
        // as well.
        EXPECT_EQ(made->column(), sheet->columnAtIndex(e.column)) << e.column;
    }
    EXPECT_FALSE(cell(0, 0));
    EXPECT_FALSE(cell(4, 0));
}

TEST_F(SheetCells, AFormulaReadsCellsKeptAsPartsWithoutMakingThemAndHoldsThemOnceMade)
{
    Ref<TSStyle> wholeNumbers = sheet->defaultStyle()->convertStyleToFormat(TSNumberFormatter::formatterWithDecimals(0).get());
    sheet->setCellContent(QStringLiteral("2.5"), 0, 0);
    cell(0, 0)->setStyle(wholeNumbers.get());
    sheet->setCellContent(QStringLiteral("7"), 1, 0);
    // Stores "4" as a text, not a number, so that =C1*2 has to convert it. This cell will not be
    // kept as its parts.
    sheet->setCellExpression(TSExprString::stringWithString(QStringLiteral("4")).get(), 2, 0, false);
    sheet->setCellContent(QStringLiteral("word"), 3, 0);
    // What the same formulas give on cells that are made, to compare against.
    const QStringList formulas{QStringLiteral("=A1+B1"),    QStringLiteral("=A1&\"|\"&D1"), QStringLiteral("=C1*2"),
                               QStringLiteral("=IF(A1;1;0)"), QStringLiteral("=ISTEXT(D1)"),   QStringLiteral("=D1+1")};
    auto enterFormulas = [&] {
        for (int i = 0; i < formulas.size(); ++i)
            sheet->setCellExpression(document->parser()->parseExpression(formulas[i], sheet.get()).get(), i, 2, false);
    };
    auto results = [&] {
        QStringList shown;
        for (int i = 0; i < formulas.size(); ++i)
            shown << sheet->cellStringValueAtColumnIndex(i, 2);
        return shown;
    };
    enterFormulas();
    const QStringList whole = results();
    // Takes the formulas away, because a cell that a formula reads is not let go when compacting.
    for (int i = 0; i < formulas.size(); ++i)
        sheet->setCellContent(QString(), i, 2);
    endEvent();

    TSRow* row = sheet->rowAtIndex(0);
    // Works on the row object fetched above, so it is called only while that row is still in the
    // sheet.
    auto unmade = [row] {
        int n = 0;
        for (auto it = row->cells().cbegin(); it != row->cells().cend(); ++it)
            n += it.isMade() ? 0 : 1;
        return n;
    };
    // The formulas let go, with the steps that would bring them back.
    undo.removeAllActions();
    sheet->compactCells();
    // A text that reads as a number keeps its cell; the others are kept as their parts.
    ASSERT_EQ(unmade(), 3);
    enterFormulas();
    endEvent();
    EXPECT_EQ(results(), whole);
    // 2.5 + 7 = 9.5: the formula reads the stored value and not the whole number that A1 shows.
    EXPECT_EQ(whole[0], "9.5");
    EXPECT_EQ(unmade(), 3) << "reading a plain constant makes no cell";

    // Making the cell binds the formulas to it: they follow its edits and their undo.
    TSCell* a1 = cell(0, 0);
    // One fewer than before: fetching A1 made that cell and no other.
    EXPECT_EQ(unmade(), 2);
    sheet->setCellContent(QStringLiteral("10"), 0, 0);
    endEvent();
    EXPECT_EQ(cell(0, 0), a1);
    // 10 + 7 = 17. The formula was entered while A1 was only parts, so this shows that it was
    // bound to the cell when the cell was made.
    EXPECT_EQ(sheet->cellDoubleValueAtColumnIndex(0, 2), 17.0);
    undo.undo();
    EXPECT_EQ(results(), whole);

    // A removed row breaks the formulas reading its parts; undo brings back what they read.
    sheet->removeRowAtIndex(0);
    endEvent();
    // With row 0 gone the formulas have moved up from row 2 to row 1, which is why they are read
    // there. After the undo they are back in row 2.
    EXPECT_EQ(sheet->cellStringValueAtColumnIndex(2, 1), "#REF!");
    EXPECT_EQ(sheet->cellStringValueAtColumnIndex(5, 1), "#REF!");
    undo.undo();
    EXPECT_EQ(results(), whole);
    EXPECT_EQ(sheet->cellContentAtColumnIndex(2, 2), "=C1*2");
    // The restored formula must also follow new edits: 8 * 2 = 16.
    sheet->setCellContent(QStringLiteral("8"), 2, 0);
    EXPECT_EQ(sheet->cellDoubleValueAtColumnIndex(2, 2), 16.0);
}
