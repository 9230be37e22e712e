/*
 * Checks what inserting, removing and moving rows and columns does to merged blocks, references
 * and ranges, and that undo and redo bring the same state back. A test fills a sheet, keeps
 * pointers to cells or blocks, edits lines and then compares positions and shown results. Where
 * undo is tested, setup and edits have to be closed into separate groups with endEvent(), since
 * one undo() takes back one group. Indices start at 0 with the column first, so {1, 3} is B4.
 */
#include "TSFunctionTestSupport.h"

#include "NotificationCenter.h"
#include "TSColumn.h"
#include "TSMergedCell.h"
#include "TSNotifications.h"
#include "TSRow.h"

using namespace functiontest;

namespace {

// A workbook sheet whose edits are closed into undo groups as the event loop does.
class LineSheet : public FunctionSheet {
public:
    UndoManager* undo() const { return document()->undoManager(); }
    void endEvent() { undo()->endEventGroup(); }
    QString at(int column, int row) const
    {
        TSCell* cell = sheet()->cellAtColumnIndex(column, row);
        return cell ? outcomeOf(cell) : QStringLiteral("none");
    }
    TSMergedCell* blockAt(int column, int row) const
    {
        // The cast is valid only behind the isMergedCell() check; a plain cell and a missing cell
        // both give null.
        TSCell* cell = sheet()->cellAtColumnIndex(column, row);
        return cell && cell->isMergedCell() ? static_cast<TSMergedCell*>(cell) : nullptr;
    }
    // Whether every position of the rectangle, and none around it, holds the block.
    bool covers(TSMergedCell* block, _TSPointRange range) const
    {
        // The loops reach one line beyond the rectangle on each side to catch slots left behind.
        // For a block in column 0 they ask for column -1, which must give no block.
        for (int r = range.from.row - 1; r <= range.to.row + 1; ++r)
            for (int c = range.from.column - 1; c <= range.to.column + 1; ++c) {
                const bool inside = c >= range.from.column && c <= range.to.column && r >= range.from.row && r <= range.to.row;
                // Fails both ways: a slot inside that lacks the block, or a slot outside that
                // still holds it.
                if ((blockAt(c, r) == block) != inside)
                    return false;
            }
        return block->pointRange() == range;
    }
};

// Both corners are inclusive: span(1, 3, 2, 6) is B4:C7, two columns by four rows.
_TSPointRange span(int c1, int r1, int c2, int r2)
{
    return {{c1, r1}, {c2, r2}};
}

} // namespace

TEST(TSSheetLines, MergedBlocksGrowShrinkAndUndoRestoresThem)
{
    LineSheet book;
    TSSheet* sheet = book.sheet();
    book.enter(QStringLiteral("=40+2"), 1, 3);
    sheet->mergeCellsFrom({1, 3}, {2, 6}, {1, 3}); // B4:C7
    book.endEvent();
    // The reference keeps this one object for the whole test. covers() compares pointers, so undo
    // has to put back the same block, not an equal copy.
    Ref<TSMergedCell> block(book.blockAt(1, 3));
    ASSERT_NE(block, nullptr);

    struct Step {
        std::function<void()> edit;
        _TSPointRange expected;
        _TSPoint anchor;
    };
    // Each step starts from the shape the step before it left, so reordering or adding one changes
    // the later expectations. Rows 3-6 become 3-7 by the first insertion, 4-8 by the second, and
    // 4-7 once row 4 is removed.
    const std::vector<Step> steps = {
        {[&] { sheet->insertRowAtIndex(4); }, span(1, 3, 2, 7), {1, 3}},     // inside: grows
        {[&] { sheet->insertRowAtIndex(3); }, span(1, 4, 2, 8), {1, 4}},     // at the first row: moves
        {[&] { sheet->insertColumnAtIndex(0); }, span(2, 4, 3, 8), {2, 4}},  // left of it: moves
        {[&] { sheet->insertColumnAtIndex(3); }, span(2, 4, 4, 8), {2, 4}},  // inside: grows
        {[&] { sheet->removeRowAtIndex(4); }, span(2, 4, 4, 7), {2, 4}},     // the first (anchor) row
        {[&] { sheet->removeRowAtIndex(7); }, span(2, 4, 4, 6), {2, 4}},     // the last row
        {[&] { sheet->removeColumnAtIndex(2); }, span(2, 4, 3, 6), {2, 4}},  // the first (anchor) column
        {[&] { sheet->moveRowFromIndex(0, 20); }, span(2, 3, 3, 5), {2, 3}}, // a row above it moves away
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        steps[i].edit();
        // One group per step lets the loops below undo and redo exactly one step at a time.
        book.endEvent();
        EXPECT_TRUE(book.covers(block.get(), steps[i].expected)) << "step " << i;
        EXPECT_EQ(block->point(), steps[i].anchor) << "step " << i;
        // The value belongs to the block, so it has to outlive the removal of the anchor's own row
        // and column.
        EXPECT_EQ(outcomeOf(block.get()), "42") << "step " << i;
    }
    // Undoing step i leaves the shape that step i - 1 produced, or the merged B4:C7 when i is 0.
    // The decrement sits in the condition because the index is unsigned.
    for (std::size_t i = steps.size(); i-- > 0;) {
        book.undo()->undo();
        const _TSPointRange expected = i == 0 ? span(1, 3, 2, 6) : steps[i - 1].expected;
        EXPECT_TRUE(book.covers(block.get(), expected)) << "undo of step " << i;
    }
    EXPECT_EQ(block->point(), (_TSPoint{1, 3}));
    // Redo runs the whole sequence again to the same shape.
    for (std::size_t i = 0; i < steps.size(); ++i) {
        book.undo()->redo();
        EXPECT_TRUE(book.covers(block.get(), steps[i].expected)) << "redo of step " << i;
    }
    EXPECT_EQ(outcomeOf(block.get()), "42");
}

TEST(TSSheetLines, ABlockOfTheRemovedLineAloneGoesWithItAndComesBack)
{
    LineSheet book;
    TSSheet* sheet = book.sheet();
    book.enter(QStringLiteral("7"), 0, 2);
    sheet->mergeCellsFrom({0, 2}, {2, 2}, {0, 2}); // A3:C3
    TSCell* reader = book.enter(QStringLiteral("=A3*2"), 5, 5);
    book.endEvent();
    // Fetched through the middle slot, not the anchor, since all three slots hold the same block.
    Ref<TSMergedCell> block(book.blockAt(1, 2));
    sheet->removeRowAtIndex(2);
    book.endEvent();
    // Row 2 now holds what was row 3, so no slot of the block may show up here.
    EXPECT_EQ(book.blockAt(1, 2), nullptr);
    EXPECT_EQ(outcomeOf(reader), "#REF!");
    book.undo()->undo();
    EXPECT_TRUE(book.covers(block.get(), span(0, 2, 2, 2)));
    EXPECT_EQ(outcomeOf(block.get()), "7");
    EXPECT_EQ(outcomeOf(reader), "14");
}

TEST(TSSheetLines, InsertingIntoABlockPostsTheSlotsThenTheRow)
{
    LineSheet book;
    TSSheet* sheet = book.sheet();
    sheet->mergeCellsFrom({0, 3}, {1, 6}, {0, 3});
    QStringList posted;
    // Registered with an empty name and tied to this sheet, so notifications of different names
    // land in one list in the order they were posted.
    NotificationCenter::defaultCenter().addObserver(&posted, QString(), sheet, [&](const Notification& n) {
        const QString changed = n.userInfo.value(TSUserInfo::Changed).toString();
        posted << (changed.isEmpty() ? n.name : n.name + u':' + changed);
    });
    sheet->insertRowAtIndex(4);
    // The center is shared and the lambda refers to a local list, so the observer has to go before
    // the test ends.
    NotificationCenter::defaultCenter().removeObserver(&posted);
    // Two new slots of the block (each with its own change), then the row.
    EXPECT_EQ(posted.filter(QStringLiteral("stringvalue")).size(), 2);
    ASSERT_GE(posted.size(), 2);
    EXPECT_EQ(posted.mid(posted.size() - 2),
              (QStringList{TSNotification::DidAddRow, TSNotification::SheetChanged + QStringLiteral(":maxRows")}));
    EXPECT_LT(posted.lastIndexOf(TSNotification::SheetChanged + QStringLiteral(":stringvalue")),
              posted.lastIndexOf(TSNotification::DidAddRow));
}

TEST(TSSheetLines, UndoOfARemovalRestoresCellsReferencesAndRanges)
{
    LineSheet book;
    TSSheet* sheet = book.sheet();
    for (int row = 0; row < 5; ++row)
        book.enter(QString::number(row + 1), 0, row); // A1:A5 = 1..5
    TSCell* sum = book.enter(QStringLiteral("=SUM(A1:A5)"), 1, 0);
    TSCell* single = book.enter(QStringLiteral("=A3*10"), 1, 1);
    // Depends on the row twice: 5 + 5 = 10 at first, then 5 + 4 = 9 once a row above A5 is gone.
    TSCell* last = book.enter(QStringLiteral("=A5+ROW(A5)"), 3, 0);
    TSCell* column = book.enter(QStringLiteral("=COLUMN()"), 2, 0);
    book.endEvent();

    // Takes out the 3 in A3: the range shrinks and sums to 15 - 3 = 12, while the single reference
    // has lost its target.
    sheet->removeRowAtIndex(2);
    book.endEvent();
    EXPECT_EQ(outcomeOf(sum), "12");
    EXPECT_EQ(outcomeOf(single), "#REF!");
    EXPECT_EQ(outcomeOf(last), "9");
    sheet->removeColumnAtIndex(0);
    book.endEvent();
    EXPECT_EQ(outcomeOf(last), "#REF!");
    EXPECT_EQ(outcomeOf(column), "2");

    // Brings back only the column; the row is still gone, so the sum stays 12.
    book.undo()->undo();
    EXPECT_EQ(outcomeOf(sum), "12");
    EXPECT_EQ(outcomeOf(last), "9");
    EXPECT_EQ(outcomeOf(column), "3");
    book.undo()->undo();
    EXPECT_EQ(outcomeOf(sum), "15");
    EXPECT_EQ(outcomeOf(single), "30");
    EXPECT_EQ(outcomeOf(last), "10");
    EXPECT_EQ(sum->expression()->descriptionWithLocale(TSLocale::internalLocale()), "SUM(A1:A5)");
    EXPECT_EQ(book.at(0, 2), "3");

    book.undo()->redo();
    EXPECT_EQ(outcomeOf(sum), "12");
    EXPECT_EQ(outcomeOf(single), "#REF!");
}

TEST(TSSheetLines, RangesHearTheirCellsAfterInsertions)
{
    LineSheet book;
    TSSheet* sheet = book.sheet();
    for (int row = 0; row < 5; ++row)
        book.enter(QStringLiteral("1"), 0, row);
    TSCell* sum = book.enter(QStringLiteral("=SUM(A1:A5)"), 2, 0);
    // Has no reference to adjust, so its result changes only if a moved cell is calculated again.
    TSCell* column = book.enter(QStringLiteral("=COLUMN()"), 3, 0);
    sheet->insertRowAtIndex(0);
    sheet->insertRowAtIndex(3);   // inside the range: A2:A7 now
    sheet->insertColumnAtIndex(1); // between the data and the formula
    EXPECT_EQ(sum->expression()->descriptionWithLocale(TSLocale::internalLocale()), "SUM(A2:A7)");
    EXPECT_EQ(outcomeOf(column), "5");

    // The new row was empty, so the total goes from 5 to 15.
    book.enter(QStringLiteral("10"), 0, 3); // the inserted row, inside the range
    EXPECT_EQ(outcomeOf(sum), "15");
    // This cell held one of the ones: 15 - 1 + 100 = 114.
    book.enter(QStringLiteral("100"), 0, 6); // the range's last row
    EXPECT_EQ(outcomeOf(sum), "114");
    book.enter(QStringLiteral("1000"), 0, 7); // just below it
    book.enter(QStringLiteral("1000"), 0, 0); // just above it
    EXPECT_EQ(outcomeOf(sum), "114");

    // Closes all edits so far into one group, so the undo below takes back the next column
    // insertion alone.
    book.endEvent();
    sheet->insertColumnAtIndex(0);
    book.endEvent();
    EXPECT_EQ(outcomeOf(column), "6");
    book.undo()->undo();
    EXPECT_EQ(outcomeOf(column), "5");
}
