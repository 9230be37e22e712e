/*
 * Drives a selection through its corners and cursor, merging and splitting, saved ranges,
 * inspector queries and keyboard moves, and tests how points are turned into text and archives.
 * Most tests work on the fixture's selection, where select sets two corners and setCurrent the
 * cursor. Two conventions run through them: corners from -1 to the last index mean whole lines,
 * and NSNotFound means a selection without cells. Observers and counters are set up before the
 * call they watch, and endEvent closes an undo step before that step is undone.
 */
#include "EditingFixture.h"
#include "KeyedArchiver.h"
#include "TSColumn.h"
#include "TSMergedCell.h"
#include "TSPointCoder.h"
#include "TSRange.h"
#include "TSPatternedLine.h"
#include "TSRow.h"
#include "TSSortDescriptor.h"
#include "TSStyle.h"

#include <QColor>
#include <QFont>
#include <functional>

namespace {

struct Selection : EditingFixture {};

// Counts the two phases of a change to the selection's zero key separately, so a test can tell
// that a Will is followed by its Did. Changes of other keys are passed over.
class ZeroCounter : public Observer {
public:
    void observeValueForKey(ObservationKey key, Observable*, ObservationPhase phase, void*) override
    {
        if (key == TSSelection::zeroKey())
            (phase == ObservationPhase::Will ? will : did)++;
    }
    int will = 0;
    int did = 0;
};

_TSPoint pt(int c, int r)
{
    return {c, r};
}

} // namespace

TEST_F(Selection, ANewSelectionIsOneCellAtA1AndAnnouncesNothing)
{
    // The counter exists before the selection does, so that a notification sent while the
    // selection is being built would be counted.
    SelectionChangeCounter changes(nullptr);
    auto fresh = makeRef<TSSelection>(sheet.get());
    EXPECT_EQ(changes.count, 0);
    // Both corners at -1 mean the single cell under the cursor here, hence neither empty nor a
    // range, and A1 as text although no corner names it.
    EXPECT_EQ(fresh->from(), pt(-1, -1));
    EXPECT_EQ(fresh->to(), pt(-1, -1));
    EXPECT_EQ(fresh->current(), pt(0, 0));
    EXPECT_FALSE(fresh->isEmpty());
    EXPECT_FALSE(fresh->isRange());
    EXPECT_EQ(fresh->usedColumnsRows(), pt(-1, -1));
    EXPECT_EQ(fresh->string(), QStringLiteral("A1"));
    EXPECT_EQ(fresh->undoManager(), &undo);
}

TEST_F(Selection, CornersAreNormalisedAndDescribed)
{
    // The corners are given lower right first and come back upper left first. Both ends count,
    // which makes 5 - 2 + 1 = 4 columns and 7 - 3 + 1 = 5 rows; the width is 4 columns of 75.
    select(5, 7, 2, 3);
    EXPECT_EQ(selection->from(), pt(2, 3));
    EXPECT_EQ(selection->to(), pt(5, 7));
    EXPECT_TRUE(selection->description().endsWith(QStringLiteral("2,3-5,7")));
    EXPECT_EQ(selection->string(), QStringLiteral("C4:F8"));
    EXPECT_EQ(selection->numberOfColumns(), 4);
    EXPECT_EQ(selection->numberOfRows(), 5);
    EXPECT_EQ(selection->width(), 4 * 75.0f);

    // A print range is selected as it stands, with no announcement.
    SelectionChangeCounter changes(nullptr);
    Ref<TSRange> range = TSRange::rangeFromPoint(pt(1, 1), pt(3, 4), sheet.get());
    Ref<TSSelection> printing = TSSelection::selectionWithRange(*range);
    EXPECT_EQ(printing->from(), pt(1, 1));
    EXPECT_EQ(printing->to(), pt(3, 4));
    // The cursor stays on A1 although B2:D5 does not contain it, whereas an ordinary range set
    // would take it into the rectangle.
    EXPECT_EQ(printing->current(), pt(0, 0));
    // Corners given backwards are kept as they are, without being put in order.
    EXPECT_EQ(TSSelection::selectionWithRange(sheet.get(), pt(4, 4), pt(1, 1))->from(), pt(4, 4));
    EXPECT_EQ(changes.count, 0);
}

TEST_F(Selection, RangeSetsAnnounceZeroAlwaysAndSelectionChangedOnlyWhenSomethingMoved)
{
    ZeroCounter zero;
    selection->addObserver(&zero, TSSelection::zeroKey(), true);
    SelectionChangeCounter changes(selection.get());

    select(0, 0, 2, 2);
    EXPECT_EQ(zero.did, 1);
    EXPECT_EQ(changes.count, 1);
    // The same rectangle again, the cursor inside: "zero" only.
    select(2, 2, 0, 0);
    EXPECT_EQ(zero.will, 2);
    EXPECT_EQ(zero.did, 2);
    EXPECT_EQ(changes.count, 1);
    // The unchanged cursor set again is announced.
    selection->setCurrent(selection->current());
    EXPECT_EQ(changes.count, 2);
    // A rectangle without the cursor takes it to its corner, clamped into the sheet.
    selection->setCurrent(pt(2, 2));
    // Whole rows 5 to 7 do not contain the cursor C3, so it goes to the corner (-1,4), whose
    // column is raised to 0. The count was 3 after setCurrent; rectangle and cursor change
    // together here and add one announcement, not two.
    select(-1, 4, 25, 6);
    EXPECT_EQ(selection->current(), pt(0, 4));
    EXPECT_EQ(changes.count, 4);
    selection->setCurrent(pt(-3, 9));
    EXPECT_EQ(selection->current(), pt(0, 9));
    // The counter is a local object and the fixture's selection outlives it, so it must be
    // unregistered before the test returns.
    selection->removeObserver(&zero);
}

TEST_F(Selection, TheEmptySelectionIsTheNotFoundCursor)
{
    select(NSNotFound, NSNotFound, NSNotFound, NSNotFound);
    EXPECT_TRUE(selection->isEmpty());
    EXPECT_TRUE(selection->styles().isEmpty());
    EXPECT_TRUE(selection->locked().isEmpty());
    EXPECT_TRUE(selection->comments().isEmpty());
    // Only the defaults answer there.
    EXPECT_EQ(selection->fonts(), QList<QFont>{sheet->defaultStyle()->font()});
    // The not-found cursor lies in no rectangle, so setting a range moves it to the corner B2.
    select(1, 1, 2, 2);
    EXPECT_FALSE(selection->isEmpty());
    EXPECT_EQ(selection->current(), pt(1, 1));
}

// A selection without a cell (graphics selected, a page header being edited) has the not-found
// index in its corners: no command may walk the lines up to it, and none changes the sheet.
TEST_F(Selection, CommandsOnTheEmptySelectionChangeNothing)
{
    content(0, 0, QStringLiteral("1"));
    content(0, 1, QStringLiteral("2"));
    // The history of the setup is dropped, so that a true canUndo further down can come from the
    // commands alone.
    undo.removeAllActions();
    // More row or column objects after a command would mean that it created lines on its way
    // towards the not-found index.
    const auto rows = sheet->rows().size();
    const auto columns = sheet->columns().size();
    // The two border lambdas capture this variable by reference, so it has to live as long as the
    // table that holds them.
    Ref<TSLine> line = TSPatternedLine::patternedLineForLineStyle(1, QColor(Qt::black));
    const std::pair<const char*, std::function<void(TSSelection&)>> commands[] = {
        {"content", [](TSSelection& s) { s.setCellContent(QStringLiteral("x")); }},
        {"background", [](TSSelection& s) { s.setCellBackgroundColor(Qt::red); }},
        {"font", [](TSSelection& s) { s.setCellFont(QFont()); }},
        {"alignment", [](TSSelection& s) { s.setCellHorizontalAlignment(2); }},
        {"style", [this](TSSelection& s) { s.setStyle(sheet->defaultStyle()); }},
        {"lock", [](TSSelection& s) { s.setCellLocked(false); }},
        {"comment", [](TSSelection& s) { s.setComment(QStringLiteral("c")); }},
        {"column width", [](TSSelection& s) { s.setColumnWidth(40.0f); }},
        {"optimal width", [](TSSelection& s) { s.setOptimalColumnWidth(); }},
        {"hide columns", [](TSSelection& s) { s.setColumnHidden(true); }},
        {"column break", [](TSSelection& s) { s.setColumnPageBreak(true); }},
        {"row height", [](TSSelection& s) { s.setRowHeight(30.0f); }},
        {"automatic height", [](TSSelection& s) { s.setAutomaticRowHeight(false); }},
        {"hide rows", [](TSSelection& s) { s.setRowHidden(true); }},
        {"row break", [](TSSelection& s) { s.setRowPageBreak(true); }},
        {"all borders", [&line](TSSelection& s) { s.setCellAllBorder(line.get()); }},
        {"outline", [&line](TSSelection& s) { s.setCellOutlineBorder(line.get()); }},
        {"no borders", [](TSSelection& s) { s.clearCellBorder(); }},
        {"remove content", [](TSSelection& s) { s.removeContent(); }},
        {"delete content", [](TSSelection& s) { s.deleteContent(); }},
        {"delete format", [](TSSelection& s) { s.deleteFormat(); }},
        {"insert down", [](TSSelection& s) { s.insertCellsAndShiftCellsDown(); }},
        {"insert right", [](TSSelection& s) { s.insertCellsAndShiftCellsRight(); }},
        {"delete up", [](TSSelection& s) { s.deleteCellsAndShiftCellsUp(); }},
        {"delete rows", [](TSSelection& s) { s.deleteRows(); }},
        {"delete columns", [](TSSelection& s) { s.deleteColumns(); }},
        {"move rows up", [](TSSelection& s) { s.moveRowsUp(); }},
        {"move columns right", [](TSSelection& s) { s.moveColumnsRight(); }},
        {"duplicate", [](TSSelection& s) { s.duplicate(); }},
        {"merge", [](TSSelection& s) { s.mergeCells(); }},
        {"split", [](TSSelection& s) { s.splitMergedCells(); }},
        {"fill down", [](TSSelection& s) { s.fillDown(); }},
        {"fill series", [](TSSelection& s) { s.fillRightWithStartValue(1.0, 1.0, std::nullopt, 0, 0); }},
        {"sort", [](TSSelection& s) { s.sortRowsBySortDescriptors({TSSortDescriptor(0, true)}); }},
    };
    for (const auto& [name, command] : commands) {
        SCOPED_TRACE(name);
        // Selected anew for each command, so that a command which changed the selection cannot
        // spoil the test of the next one.
        select(NSNotFound, NSNotFound, NSNotFound, NSNotFound);
        ASSERT_TRUE(selection->isEmpty());
        command(*selection);
        // Ending the event closes what the command may have registered, before canUndo is asked.
        endEvent();
        EXPECT_EQ(column(0, 0, 2), texts({"1", "2", ""}));
        EXPECT_FALSE(undo.canUndo());
        EXPECT_EQ(sheet->columnWidthAtIndex(0), sheet->defaultColumn()->width());
        EXPECT_EQ(sheet->rows().size(), rows);
        EXPECT_EQ(sheet->columns().size(), columns);
    }
    EXPECT_EQ(selection->width(), 0.0f);
    EXPECT_EQ(selection->height(), 0.0f);
}

TEST_F(Selection, TabAndReturnWalkTheRangeAndWrap)
{
    // Tab goes along the row and then to the next row, Return down the column and then to the next
    // column. In A1:C2, Tab from C1 leads to A2 and Return from A2 leads to B1. Past the last cell
    // C2 both start again at A1, and Shift reverses the way, from A1 to C2.
    struct Case {
        const char* key;
        bool shift;
        _TSPoint start;
        _TSPoint end;
    };
    const Case cases[] = {
        {"tab", false, {2, 0}, {0, 1}},   {"tab", false, {2, 1}, {0, 0}},   {"tab", true, {0, 0}, {2, 1}},
        {"tab", false, {0, 0}, {1, 0}},   {"return", false, {0, 1}, {1, 0}}, {"return", false, {2, 1}, {0, 0}},
        {"return", true, {0, 0}, {2, 1}}, {"return", false, {1, 0}, {1, 1}},
    };
    select(0, 0, 2, 1); // A1:C2
    for (const Case& c : cases) {
        selection->setCurrent(c.start);
        const Qt::KeyboardModifiers modifiers = c.shift ? Qt::ShiftModifier : Qt::NoModifier;
        if (QByteArray(c.key) == "tab")
            selection->keyTabWithModifier(modifiers);
        else
            selection->keyReturnWithModifier(modifiers);
        EXPECT_EQ(selection->current(), c.end) << c.key << (c.shift ? " shift" : "") << " from " << c.start.column << ","
                                               << c.start.row;
    }
    // Whole rows wrap to column 0.
    select(-1, 3, 25, 3);
    // Z4 is the last cell of the selected row. The range begins at -1, but the cursor has to land
    // on a real column.
    selection->setCurrent(pt(25, 3));
    selection->keyTabWithModifier(Qt::NoModifier);
    EXPECT_EQ(selection->current(), pt(0, 3));
}

TEST_F(Selection, TabSkipsAMergedBlockAlongTheRow)
{
    select(1, 0, 2, 0); // B1:C1
    selection->mergeCells();
    select(0, 0, 3, 0); // A1:D1
    // The block covers B1 and C1, so Tab from B1 goes straight to D1. On the way back the cursor
    // first stops on C1, the block's nearer column, and the next step leaves the block as a whole
    // and reaches A1.
    selection->setCurrent(pt(1, 0));
    selection->keyTabWithModifier(Qt::NoModifier);
    EXPECT_EQ(selection->current(), pt(3, 0));
    selection->keyTabWithModifier(Qt::ShiftModifier);
    EXPECT_EQ(selection->current(), pt(2, 0));
    selection->keyTabWithModifier(Qt::ShiftModifier);
    EXPECT_EQ(selection->current(), pt(0, 0));
}

TEST_F(Selection, WhenCellsCanBeMerged)
{
    select(1, 1, 2, 2); // B2:C3 merged
    selection->mergeCells();
    ASSERT_TRUE(cell(1, 1) && cell(1, 1)->isMergedCell());
    struct Case {
        _TSPoint from;
        _TSPoint to;
        bool canMerge;
        bool canSplit;
        bool partial;
    };
    // Whole rows and whole columns cannot be merged, nor can one cell or a range whose edge cuts a
    // block. Splitting needs just a block that the selection touches. C1:E5 takes in column C of
    // the block B2:C3 but not column B, which makes it partial.
    const Case cases[] = {
        {{0, 0}, {0, 0}, false, false, false},   // one cell
        {{-1, 0}, {25, 3}, false, true, false},   // whole rows
        {{0, -1}, {3, 255}, false, true, false},  // whole columns
        {{0, 0}, {3, 3}, true, true, false},      // the block lies inside
        {{2, 0}, {4, 4}, false, true, true},      // the block crosses the edge
        {{4, 4}, {6, 6}, true, false, false},     // no block
    };
    for (const Case& c : cases) {
        select(c.from.column, c.from.row, c.to.column, c.to.row);
        // Starting from true shows that canSplitMergedCells writes the flag itself, also where it
        // returns false.
        bool partial = true;
        EXPECT_EQ(selection->canMergeCells(), c.canMerge) << selection->string().toStdString();
        EXPECT_EQ(selection->canSplitMergedCells(&partial), c.canSplit) << selection->string().toStdString();
        EXPECT_EQ(partial, c.partial) << selection->string().toStdString();
    }
    select(NSNotFound, NSNotFound, NSNotFound, NSNotFound);
    EXPECT_FALSE(selection->canMergeCells());
    // One position inside the block is enough for the selection to count as a single merged cell.
    select(1, 1, 1, 1);
    EXPECT_TRUE(selection->isSingleMergedCell());
}

TEST_F(Selection, MergeAndSplitUndoInOneStep)
{
    number(0, 0, 1.0);
    number(1, 0, 2.0);
    number(1, 1, 3.0);
    endEvent();
    select(0, 0, 1, 1);
    // The cursor decides which content survives: with B1 current, the block takes its 2 and not
    // the 1 of A1.
    selection->setCurrent(pt(1, 0));
    selection->mergeCells();
    endEvent();
    TSCell* block = cell(0, 0);
    ASSERT_TRUE(block && block->isMergedCell());
    // The positions covered by a block share one cell object, so the pointers have to be equal and
    // not just the values.
    EXPECT_EQ(block, cell(1, 1));
    EXPECT_EQ(block->doubleValue(), 2.0);
    // Two columns of 75 each.
    EXPECT_EQ(static_cast<TSMergedCell*>(block)->width(), 150.0f);

    undo.undo();
    // Cells are looked up again after undo and redo, as block need not be the object in the sheet
    // any more.
    EXPECT_FALSE(cell(0, 0)->isMergedCell());
    EXPECT_EQ(cell(0, 0)->doubleValue(), 1.0);
    EXPECT_EQ(cell(1, 1)->doubleValue(), 3.0);
    undo.redo();
    ASSERT_TRUE(cell(1, 1)->isMergedCell());

    selection->splitMergedCells();
    endEvent();
    EXPECT_FALSE(cell(0, 0)->isMergedCell());
    EXPECT_FALSE(cell(1, 1)->isMergedCell());
    // The value goes back to B1, where it stood before the merge, and A1, the first cell of the
    // block, is left empty.
    EXPECT_EQ(cell(1, 0)->doubleValue(), 2.0);
    EXPECT_TRUE(cell(0, 0)->isEmpty());
    undo.undo();
    EXPECT_TRUE(cell(0, 0)->isMergedCell());
    EXPECT_EQ(cell(0, 0), cell(1, 1));
    EXPECT_EQ(cell(0, 0)->doubleValue(), 2.0);
}

TEST_F(Selection, InspectorQueriesOfOneCellAndOfARange)
{
    // Nothing has been written to A1, so each list holds one default: an empty comment, locked,
    // and the sheet's own default style, row and column.
    EXPECT_EQ(selection->comments(), QStringList{QString()});
    EXPECT_EQ(selection->comments().first(), QStringLiteral(""));
    EXPECT_EQ(selection->locked(), QList<bool>{true});
    EXPECT_EQ(selection->styles(), QList<TSStyle*>{sheet->defaultStyle()});
    EXPECT_EQ(selection->rows().first().get(), sheet->defaultRow());
    EXPECT_EQ(selection->columns().first().get(), sheet->defaultColumn());

    // These two cells lie side by side in B2:C3, so the range below mixes them with places that
    // still have the defaults.
    sheet->setCellComment(QStringLiteral("note"), 1, 1);
    sheet->setCellLocked(false, 2, 1);
    select(1, 1, 1, 1);
    EXPECT_EQ(selection->comments(), QStringList{QStringLiteral("note")});
    select(1, 1, 2, 2);
    // The lists are searched and not compared as a whole, so the test depends neither on their
    // order nor on what the other cells add.
    EXPECT_TRUE(selection->comments().contains(QStringLiteral("note")));
    EXPECT_TRUE(selection->locked().contains(false));
    EXPECT_EQ(selection->rows().size(), 2);
    EXPECT_EQ(selection->columns().size(), 2);
    // A cursor past the sheet's limits reads the last position's comment.
    select(1000, 1000, 1000, 1000);
    EXPECT_EQ(selection->comments(), QStringList{QStringLiteral("")});
}

TEST_F(Selection, SavedRangesComeBackLastFirst)
{
    // Saving appends a record and restoring takes the last one away, so the two ranges return in
    // reverse, each with its own cursor.
    select(1, 1, 2, 2);
    selection->saveSelectedRange();
    select(3, 3, 5, 6);
    selection->setCurrent(pt(4, 5));
    selection->saveSelectedRange();
    // The cursor is stored as text in the form column,row, the same form that TSPointCoder reads
    // and writes.
    EXPECT_EQ(selection->savedRanges().last().toMap().value(QStringLiteral("current")).toString(), QStringLiteral("4,5"));
    select(0, 0, 0, 0);

    selection->restoreSelectedRange();
    EXPECT_EQ(selection->range(), (_TSPointRange{pt(3, 3), pt(5, 6)}));
    EXPECT_EQ(selection->current(), pt(4, 5));
    selection->restoreSelectedRange();
    EXPECT_EQ(selection->range(), (_TSPointRange{pt(1, 1), pt(2, 2)}));
    EXPECT_TRUE(selection->savedRanges().isEmpty());
    // Nothing saved: nothing changes.
    selection->restoreSelectedRange();
    EXPECT_EQ(selection->range(), (_TSPointRange{pt(1, 1), pt(2, 2)}));

    // A damaged record (from a file) selects nothing of it; a damaged cursor goes to the corner.
    selection->setSavedRanges({QVariantMap{{"from", "x"}, {"to", "3,3"}, {"current", "1,1"}},
                               QVariantMap{{"from", "2,2"}, {"to", "3,3"}, {"current", ""}}});
    // The second record is taken first, and its empty cursor text gives way to the corner C3. The
    // next call meets the record whose first corner is x, and the range stays as it was.
    selection->restoreSelectedRange();
    EXPECT_EQ(selection->range(), (_TSPointRange{pt(2, 2), pt(3, 3)}));
    EXPECT_EQ(selection->current(), pt(2, 2));
    selection->restoreSelectedRange();
    EXPECT_EQ(selection->range(), (_TSPointRange{pt(2, 2), pt(3, 3)}));
}

TEST_F(Selection, TextForms)
{
    // Column names go on with two letters after Z: index 25 is Z, 26 is AA and 27 is AB.
    select(27, 0, 27, 0);
    EXPECT_EQ(selection->string(), QStringLiteral("AB1"));
    select(-1, -1, sheet->maxColumns(), sheet->maxRows());
    EXPECT_EQ(selection->string(), QStringLiteral("A1:Z256"));
    // The count uses the corners as they are stored, 25 - (-1) + 1 = 27, whereas the text above
    // passes over the -1 and starts at A.
    EXPECT_EQ(selection->numberOfColumns(), 27);
    text(1, 2, QStringLiteral("hello"));
    select(1, 1, 3, 3);
    // The position counts from the selection's corner B2, so (0,1) is B3, index (1,2) in the
    // sheet.
    EXPECT_EQ(selection->cellStringValueAtSelectionColumnIndex(0, 1), QStringLiteral("hello"));
}

TEST_F(Selection, DependentsOfARange)
{
    number(0, 0, 1.0);
    sheet->createCellAtColumnIndex(3, 3);
    TSCell* reader = cell(3, 3);
    // D4 is registered by hand as a reader of A1, without a formula behind it, so the test takes
    // the same registration back at the end.
    sheet->addObserver(reader, 0, 0);
    const QList<Ref<TSExpression>> found = TSSelection::observerForRange({pt(0, 0), pt(1, 1)}, sheet.get());
    // Asserted rather than expected, because first() below needs an entry to read.
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.first().get(), reader);
    EXPECT_TRUE(TSSelection::observerForRange({pt(5, 5), pt(6, 6)}, sheet.get()).isEmpty());
    sheet->removeObserver(reader, 0, 0);
}

TEST_F(Selection, ItsUndoActionsGoWithIt)
{
    auto shortLived = makeRef<TSSelection>(sheet.get());
    // The action does nothing; what matters is that the selection is its target. Once the last
    // reference is given up, the undo manager must not keep an action for an object that is gone.
    shortLived->undoManager()->registerUndo(shortLived.get(), [] {});
    EXPECT_TRUE(undo.canUndo());
    shortLived = nullptr;
    EXPECT_FALSE(undo.canUndo());
}

TEST(PointCoder, TextsAndArchives)
{
    struct Case {
        const char* text;
        _TSPoint point;
    };
    // Comma and semicolon both separate the two numbers. A missing half, a letter or a number too
    // large for a 32-bit int, such as 99999999999, gives the not-found point and not one that is
    // half read.
    const Case points[] = {
        {"1,2", {1, 2}},     {"12;34", {12, 34}}, {"-1,-1", {-1, -1}}, {"0,255", {0, 255}},
        {"", TSNotFoundPoint}, {"abc", TSNotFoundPoint}, {"7", TSNotFoundPoint}, {"7,", TSNotFoundPoint},
        {"x,2", TSNotFoundPoint}, {"99999999999,1", TSNotFoundPoint},
    };
    for (const Case& c : points)
        EXPECT_EQ(TSPointCoder::pointFromString(QString::fromLatin1(c.text)), c.point) << c.text;
    EXPECT_EQ(TSPointCoder::stringFromPoint({3, 4}), QStringLiteral("3,4"));
    EXPECT_EQ(TSPointCoder::stringFromPointRange({{1, 2}, {3, 4}}), QStringLiteral("1,2-3,4"));
    EXPECT_EQ(TSPointCoder::pointRangeFromString(u"1,2-3,4"), (_TSPointRange{{1, 2}, {3, 4}}));
    // The first point is complete but the second lacks its row, so the range as a whole is not
    // found.
    EXPECT_EQ(TSPointCoder::pointRangeFromString(u"1,2-3"), TSNotFoundRange);

    KeyedArchiver archiver;
    TSPointCoder::encodeTSPoint(archiver, {5, 6}, QStringLiteral("zero"));
    TSPointCoder::encodePointRange(archiver, {{1, 1}, {2, 9}}, QStringLiteral("range"));
    // A text that is no point, stored under a key of its own. It has to decode to the same result
    // as a key that was not written.
    archiver.encodeString(QStringLiteral("garbage"), QStringLiteral("bad"));
    // Encoding is finished before the reader is made, as finishEncoding hands over the data that
    // it reads.
    KeyedUnarchiver reader(archiver.finishEncoding());
    EXPECT_EQ(TSPointCoder::decodeTSPoint(reader, QStringLiteral("zero")), pt(5, 6));
    EXPECT_EQ(TSPointCoder::decodePointRange(reader, QStringLiteral("range")), (_TSPointRange{{1, 1}, {2, 9}}));
    EXPECT_EQ(TSPointCoder::decodeTSPoint(reader, QStringLiteral("bad")), TSNotFoundPoint);
    EXPECT_EQ(TSPointCoder::decodeTSPoint(reader, QStringLiteral("missing")), TSNotFoundPoint);
    EXPECT_EQ(TSPointCoder::decodePointRange(reader, QStringLiteral("missing")), TSNotFoundRange);
}
