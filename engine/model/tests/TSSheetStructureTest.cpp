/*
 * Pins how a sheet keeps its sparse row and column arrays through creating, naming, moving,
 * inserting, trimming and removing, and what those changes mean for undo and for posted
 * notifications. Most tests act on one sheet joined to a document with an undo manager, then
 * compare the slot map string, the recorder's summary and the state after undo or redo. Undo steps
 * are closed by hand: changes before and after an endEventGroup call undo separately, while
 * changes without one between them undo together.
 */
#include "Exception.h"
#include "NotificationRecorder.h"
#include "ObjectVariant.h"
#include "TSCell.h"
#include "TSColumn.h"
#include "TSDocument.h"
#include "TSPatternedLine.h"
#include "TSRow.h"
#include "TSSheet.h"
#include "UndoManager.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A sheet inside a workbook with an undo manager, as the program has it.
struct SheetFixture : ::testing::Test {
    // Members are destroyed in reverse order, so the sheet and document references are released
    // before the undo manager the document points to.
    UndoManager undo;
    Ref<TSDocument> document = makeRef<TSDocument>();
    Ref<TSSheet> sheet = makeRef<TSSheet>(QStringLiteral("Sheet1"));

    SheetFixture()
    {
        // The manager is attached before the sheet joins, and removeAllActions then drops anything
        // this setup recorded. Tests that count groups or actions rely on starting from zero.
        document->setUndoManager(&undo);
        sheet->setDocument(document.get());
        undo.removeAllActions();
    }
    // A destructor body runs before the members are destroyed, so close still finds the document
    // and the undo manager alive.
    ~SheetFixture() override { sheet->close(); }

    // Runs an operation that should raise and hands back the reason text, checking the exception's
    // name on the way. If nothing is raised, the marker string comes back instead, so a missing
    // exception shows up in the caller as a text mismatch.
    QString reasonOf(const std::function<void()>& f)
    {
        try {
            f();
        } catch (const Exception& e) {
            EXPECT_EQ(e.name(), Exception::InvalidArgument);
            return e.reason();
        }
        return QStringLiteral("<no exception>");
    }

    // Slot map: '.' placeholder, 'R' row object.
    QString rowSlots() const
    {
        QString s;
        // A slot without a row object holds a null reference, so ".....R" tells both the array
        // length, six, and that only index 5 is filled.
        for (const auto& r : sheet->rows())
            s += r ? u'R' : u'.';
        return s;
    }
};

} // namespace

TEST(TSSheet, NewSheetDefaults)
{
    // The blanks and the newline around the name are trimmed; "Data" is what remains.
    auto sheet = makeRef<TSSheet>(QStringLiteral("  Data \n"));
    EXPECT_EQ(sheet->name(), "Data");
    // maxRows and maxColumns are the highest valid indexes, maximumRows and maximumColumns are
    // counts, so each pair differs by one: 255 and 256, 25 and 26.
    EXPECT_EQ(sheet->maxRows(), 255);
    EXPECT_EQ(sheet->maxColumns(), 25);
    EXPECT_EQ(sheet->maximumRows(), 256);
    EXPECT_EQ(sheet->maximumColumns(), 26);
    EXPECT_TRUE(sheet->rows().isEmpty());
    EXPECT_TRUE(sheet->columns().isEmpty());
    EXPECT_EQ(sheet->defaultRow()->height(), 15.0f);
    EXPECT_EQ(sheet->defaultColumn()->width(), 75.0f);
    EXPECT_TRUE(sheet->isShowGrid());
    EXPECT_TRUE(sheet->isShowPageBreaks());
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_FALSE(sheet->isLocked());
    EXPECT_TRUE(sheet->isPageNumbersContinued());
    EXPECT_EQ(sheet->startPageNumber(), 1);
    EXPECT_EQ(sheet->undoManager(), nullptr);
}

TEST(TSSheet, FormulaNameQuotesSpecialCharacters)
{
    // Pairs a sheet name with its form in a formula. An inner single quote is doubled inside the
    // quotes, so Bob's becomes 'Bob''s'. XFD1 is quoted as a cell reference, but ABCD1, with four
    // letters, stays bare, as do letters outside ASCII and a leading underscore.
    struct Case {
        const char* name;
        const char* formula;
    } cases[] = {
        {"Sheet1", "Sheet1"}, {"My Sheet", "'My Sheet'"}, {"a-b", "'a-b'"}, {"a+b", "'a+b'"},
        {"a*b", "'a*b'"}, {"a/b", "'a/b'"}, {"a^b", "'a^b'"}, {"a&b", "'a&b'"}, {"a_b", "a_b"},
        // Names that would read as a cell, a number or a truth value, or as more than a name.
        {"S2", "'S2'"}, {"AB12", "'AB12'"}, {"XFD1", "'XFD1'"}, {"R1C1", "'R1C1'"}, {"A1B", "'A1B'"},
        {"0", "'0'"}, {"2007", "'2007'"}, {"1st", "'1st'"}, {"TRUE", "'TRUE'"}, {"false", "'false'"},
        {"Bob's", "'Bob''s'"}, {"'quoted'", "'''quoted'''"}, {"a.b", "'a.b'"}, {"a!b", "'a!b'"},
        {"#REF", "'#REF'"}, {"x(1)", "'x(1)'"}, {"50%", "'50%'"}, {"a\"b", "'a\"b'"}, {"$A", "'$A'"},
        {"A", "A"}, {"Data", "Data"}, {"ABCD1", "ABCD1"}, {"_x1", "_x1"}, {"\xc3\x9c" "ber", "\xc3\x9c" "ber"},
        {"\xe6\x97\xa5\xe6\x9c\xac", "\xe6\x97\xa5\xe6\x9c\xac"}, {"SUM", "SUM"},
    };
    for (const Case& c : cases) {
        // Some names are written as UTF-8 bytes, so both columns of the table are decoded with
        // fromUtf8 before comparing.
        auto sheet = makeRef<TSSheet>(QString::fromUtf8(c.name));
        EXPECT_EQ(sheet->descriptionWithLocale(), QString::fromUtf8(c.formula)) << c.name;
    }
}

TEST_F(SheetFixture, InvalidIndexesRaiseWithTheOperationText)
{
    // With limits of 255 and 25, row 256 and column 26 are the first invalid indexes upward. When
    // both indexes are bad the column is reported: 30 and 300 give "Invalid columnIndex:30".
    struct Case {
        std::function<void()> op;
        const char* reason;
    } cases[] = {
        {[&] { sheet->createRowAtIndex(300); }, "TSSheet createRowAtIndex: - Invalid rowIndex:300"},
        {[&] { sheet->createRowAtIndex(-2); }, "TSSheet createRowAtIndex: - Invalid rowIndex:-2"},
        {[&] { sheet->createColumnAtIndex(26); }, "TSSheet createColumnAtIndex: - Invalid columnIndex:26"},
        {[&] { sheet->rowNameAtIndex(256); }, "TSSheet rowNameAtIndex: - Invalid rowIndex:256"},
        {[&] { sheet->columnNameAtIndex(-7); }, "TSSheet columnNameAtIndex: - Invalid columnIndex:-7"},
        {[&] { sheet->setRowName(QStringLiteral("x"), 999); }, "TSSheet setRowName: forRowIndex: - Invalid rowIndex:999"},
        {[&] { sheet->setColumnName(QStringLiteral("x"), 99); }, "TSSheet setColumnName: forColumnIndex: - Invalid columnIndex:99"},
        {[&] { sheet->checkIndexes(30, 300, "setCellContent: atColumnIndex: atRowIndex:"); },
         "TSSheet setCellContent: atColumnIndex: atRowIndex: - Invalid columnIndex:30"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reasonOf(c.op), QString::fromUtf8(c.reason));
    // The check must come before any change: a rejected call leaves neither slots in the array nor
    // an undo group.
    EXPECT_TRUE(sheet->rows().isEmpty());
    EXPECT_EQ(undo.undoGroupCount(), 0u);
}

TEST_F(SheetFixture, ReadersNeverRaiseOrCreate)
{
    EXPECT_EQ(sheet->rowAtIndex(300), nullptr);
    EXPECT_EQ(sheet->rowAtIndex(-1), nullptr);
    EXPECT_EQ(sheet->columnAtIndex(5000), nullptr);
    EXPECT_EQ(sheet->cellAtColumnIndex(3, 3), nullptr);
    // An index of -1 gives null without raising, unlike -2, which raises in the test above.
    EXPECT_EQ(sheet->createRowAtIndex(-1), nullptr);
    EXPECT_TRUE(sheet->rows().isEmpty());

    // Only row 2 exists, so the range 1 to 3 gets the default row in place of rows 1 and 3. The
    // result keeps one entry per index, and a reversed range gives an empty list.
    sheet->createRowAtIndex(2);
    auto rows = sheet->rowsFromRowIndex(1, 3);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].get(), sheet->defaultRow());
    EXPECT_EQ(rows[1].get(), sheet->rowAtIndex(2));
    EXPECT_EQ(rows[2].get(), sheet->defaultRow());
    EXPECT_TRUE(sheet->rowsFromRowIndex(3, 1).isEmpty());

    // A range reaching the not-found index stops at the sheet's last row or column.
    EXPECT_EQ(sheet->rowsFromRowIndex(250, NSNotFound).size(), sheet->maxRows() - 249);
    // Columns 20 to 25 make six entries, 25 - 19, just as rows 250 to 255 do above.
    EXPECT_EQ(sheet->columnsFromColumnIndex(20, NSNotFound).size(), sheet->maxColumns() - 19);
    EXPECT_EQ(sheet->rowsFromRowIndex(sheet->maxRows(), NSNotFound - 1).size(), 1);
    // A range that starts at the not-found index is empty; only its end is pulled back to the last
    // column.
    EXPECT_TRUE(sheet->columnsFromColumnIndex(NSNotFound, NSNotFound).isEmpty());
    EXPECT_EQ(sheet->rowsFromRowIndex(0, sheet->maxRows()).size(), sheet->maxRows() + 1);
}

TEST_F(SheetFixture, CreatingARowFarOutRecordsTwoUndoActionsAndUndoEmptiesTheArray)
{
    NotificationRecorder rec;
    TSRow* row = sheet->createRowAtIndex(5);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(rowSlots(), ".....R");
    EXPECT_EQ(row->index(), 5);
    EXPECT_EQ(row->sheet(), sheet.get());
    // New rows copy the default row, whose automatic height follows the default style.
    EXPECT_EQ(row->height(), sheet->defaultRow()->height());
    EXPECT_EQ(undo.undoActionCount(), 2u); // one for all appended slots, one for the row
    EXPECT_EQ(rec.summary(), QStringList{"DidAddRow {row,rowIndex}"});
    EXPECT_EQ(rec.notifications[0].userInfo.value("rowIndex").toInt(), 5);
    EXPECT_EQ(variantObject<TSRow>(rec.notifications[0].userInfo.value("row")), row);
    // Asking again for an existing index returns the same row instead of replacing it.
    EXPECT_EQ(sheet->createRowAtIndex(5), row);

    // This reference keeps the row alive while undo has it out of the array, so its detached state
    // can be read and redo can be shown to bring back the same object.
    Ref<TSRow> keep(row);
    // One undo takes back the row and the appended slots together, leaving an empty array and not
    // a run of empty slots.
    undo.undo();
    EXPECT_TRUE(sheet->rows().isEmpty());
    EXPECT_EQ(keep->index(), -1);
    EXPECT_EQ(keep->sheet(), nullptr);
    undo.redo();
    EXPECT_EQ(rowSlots(), ".....R");
    EXPECT_EQ(sheet->rowAtIndex(5), keep.get());
    undo.undo();
    EXPECT_TRUE(sheet->rows().isEmpty());
}

TEST_F(SheetFixture, NamesOfRowsAndColumns)
{
    NotificationRecorder rec;
    // Index 4 is the fifth row, so "5" is the name it has anyway. Nothing is stored for it: no row
    // object, no slots, no notification.
    sheet->setRowName(QStringLiteral("5"), 4);
    EXPECT_TRUE(rec.notifications.empty());
    EXPECT_TRUE(sheet->rows().isEmpty());

    sheet->setRowName(QStringLiteral("Total"), 4);
    EXPECT_EQ(sheet->rowNameAtIndex(4), "Total");
    EXPECT_EQ(rec.summary(), (QStringList{"DidAddRow {row,rowIndex}", "NameChanged {row}"}));
    // Closes the step here so that the row name and the column name below undo one at a time.
    undo.endEventGroup();

    rec.clear();
    sheet->setColumnName(QStringLiteral("Price"), 2);
    EXPECT_EQ(sheet->columnNameAtIndex(2), "Price");
    EXPECT_EQ(rec.summary(), (QStringList{"DidAddColumn {column,columnIndex}", "SheetChanged:columnname {column}"}));

    undo.endEventGroup();
    undo.undo();
    EXPECT_TRUE(sheet->columns().isEmpty());
    EXPECT_EQ(sheet->rowNameAtIndex(4), "Total");
    undo.undo();
    EXPECT_TRUE(sheet->rows().isEmpty());
}

TEST_F(SheetFixture, FlagsNotifyAndOnlyLockAndDynamicSizeUndo)
{
    NotificationRecorder rec;
    sheet->setShowGrid(false);
    // The second call changes nothing and must stay silent, which is why showGrid appears once in
    // the summary below.
    sheet->setShowGrid(false);
    sheet->setShowPageBreaks(false);
    sheet->setVisible(false);
    // The three display flags have been changed by now, yet none of them opened an undo group.
    EXPECT_EQ(undo.undoGroupCount(), 0u);
    sheet->setLocked(true);
    sheet->setDynamicSize(true);
    EXPECT_EQ(rec.summary(), (QStringList{"SheetChanged:showGrid", "SheetChanged:showPageBreaks", "SheetChanged:locked"}));
    // Reverts the lock and the dynamic size together. The grid stays hidden because its change was
    // never recorded.
    undo.undo();
    EXPECT_FALSE(sheet->isLocked());
    EXPECT_FALSE(sheet->isDynamicSize());
    EXPECT_FALSE(sheet->isShowGrid());
}

TEST_F(SheetFixture, LoweringTheLimitTrimsTheArray)
{
    sheet->createRowAtIndex(10);
    sheet->createRowAtIndex(3);
    undo.endEventGroup();
    NotificationRecorder rec;
    // The limit is an index, so slots 0 to 5 remain: the eleven slots shrink to six and the row at
    // 10 drops out. Undo has to bring back the limit and the cut slots alike.
    sheet->setMaxRows(5);
    EXPECT_EQ(sheet->maxRows(), 5);
    EXPECT_EQ(rowSlots(), "...R..");
    EXPECT_EQ(rec.summary().last(), "SheetChanged:maxRows");
    undo.undo();
    EXPECT_EQ(sheet->maxRows(), 255);
    EXPECT_EQ(rowSlots(), "...R......R");
    // A count of zero would mean a highest index of -1, so the call leaves the limit as it is.
    sheet->setMaximumRows(0);
    EXPECT_EQ(sheet->maxRows(), 255);
    // Takes counts, columns first: 10 and 20 become the highest indexes 9 and 19.
    sheet->setColumns(10, 20);
    EXPECT_EQ(sheet->maxColumns(), 9);
    EXPECT_EQ(sheet->maxRows(), 19);
}

TEST_F(SheetFixture, AttributesOfRowsAndColumns)
{
    // A row outside the sheet serves only to carry attributes; the sheet's own row 2 takes on its
    // height and page break.
    auto attributes = makeRef<TSRow>(30.0f);
    attributes->setPageBreak(true);
    NotificationRecorder rec;
    sheet->setRowAttributes(attributes.get(), 2);
    EXPECT_EQ(sheet->rowAtIndex(2)->height(), 30.0f);
    EXPECT_TRUE(sheet->rowAtIndex(2)->isPageBreak());
    EXPECT_EQ(rec.summary().last(), "SheetChanged:rowHeight {row}");
    undo.endEventGroup();

    // The default row only changes rows that exist.
    sheet->setRowAttributes(sheet->defaultRow(), 7);
    EXPECT_EQ(sheet->rowAtIndex(7), nullptr);
    sheet->setRowAttributes(sheet->defaultRow(), 2);
    EXPECT_EQ(sheet->rowAtIndex(2)->height(), sheet->defaultRow()->height());
    undo.endEventGroup();
    // The last step holds only the return of row 2 to the default height, so undo gives 30 again
    // and keeps the row.
    undo.undo();
    EXPECT_EQ(sheet->rowAtIndex(2)->height(), 30.0f);

    auto columnAttributes = makeRef<TSColumn>(12.0f);
    sheet->setColumnAttributes(columnAttributes.get(), 1);
    EXPECT_EQ(sheet->columnAtIndex(1)->width(), 12.0f);
    EXPECT_EQ(rec.summary().last(), "SheetChanged:columnWidth {column}");
}

TEST_F(SheetFixture, RemovingARowRenumbersAndUndoRestoresTheSameObjectWithItsCells)
{
    for (int i = 0; i < 5; ++i)
        sheet->createRowAtIndex(i);
    auto cell = makeRef<TSCell>(nullptr);
    // The column comes first, so the cell sits in column 1 of row 2, the row about to be removed.
    sheet->insertCell(cell.get(), 1, 2);
    Ref<TSRow> removed(sheet->rowAtIndex(2));
    Ref<TSRow> next(sheet->rowAtIndex(3));
    undo.endEventGroup();

    NotificationRecorder rec;
    sheet->removeRowAtIndex(2);
    EXPECT_EQ(rec.summary(), (QStringList{"WillRemoveRow {row,rowIndex}", "SheetChanged:maxRows {row,rowIndex}"}));
    // A removed row is cut off completely: no index, no sheet, and its cell no longer points to
    // it. The rows behind it close the gap, so 3 becomes 2.
    EXPECT_EQ(removed->index(), -1);
    EXPECT_EQ(removed->sheet(), nullptr);
    EXPECT_EQ(next->index(), 2);
    EXPECT_EQ(cell->row(), nullptr);

    undo.undo();
    // Undo is checked by identity, since anything still holding the old row or cell pointer must
    // find it in place again.
    EXPECT_EQ(sheet->rowAtIndex(2), removed.get());
    EXPECT_EQ(removed->index(), 2);
    EXPECT_EQ(next->index(), 3);
    EXPECT_EQ(sheet->cellAtColumnIndex(1, 2), cell.get());
    EXPECT_EQ(cell->row(), removed.get());
}

TEST_F(SheetFixture, MovingARowPostsInOrder)
{
    for (int i = 0; i < 8; ++i)
        sheet->createRowAtIndex(i);
    Ref<TSRow> seven(sheet->rowAtIndex(7));
    Ref<TSRow> two(sheet->rowAtIndex(2));
    NotificationRecorder rec;
    sheet->moveRowFromIndex(7, 2);
    // The summary is asserted because the lines below index into the recorded notifications.
    ASSERT_EQ(rec.summary(), (QStringList{"WillRemoveRow {row,rowIndex}", "DidMoveRow {row,rowIndex,toRowIndex}",
                                          "SheetChanged:maxRows {row,rowIndex,toRowIndex}"}));
    EXPECT_EQ(rec.notifications[0].userInfo.value("rowIndex").toInt(), 7);
    EXPECT_EQ(rec.notifications[1].userInfo.value("rowIndex").toInt(), 7);
    EXPECT_EQ(rec.notifications[1].userInfo.value("toRowIndex").toInt(), 2);
    // By the last notification rowIndex already names the destination, 2, whereas the first two
    // still carry the source, 7.
    EXPECT_EQ(rec.notifications[2].userInfo.value("rowIndex").toInt(), 2);
    EXPECT_EQ(seven->index(), 2);
    EXPECT_EQ(two->index(), 3);

    // Rows 0 to 7 exist, so creating row 9 leaves slot 8 empty for the next move.
    sheet->createRowAtIndex(9);
    rec.clear();
    sheet->moveRowFromIndex(8, 1); // an empty slot: only the sheet change
    EXPECT_EQ(rec.summary(), QStringList{"SheetChanged:maxRows {rowIndex}"});
    // The empty slot now sits at 1, the former rows 1 to 7 moved up to 2 to 8, and row 9 stayed.
    EXPECT_EQ(rowSlots(), "R.RRRRRRRR");
    sheet->moveRowFromIndex(12, 15); // both beyond the end: nothing
    EXPECT_EQ(rowSlots(), "R.RRRRRRRR");
}

TEST_F(SheetFixture, InsertingIntoAFullArrayDropsTheLastRow)
{
    sheet->setColumns(4, 4);
    for (int i = 0; i < 4; ++i)
        sheet->createRowAtIndex(i);
    Ref<TSRow> last(sheet->rowAtIndex(3));
    // Four slots are the limit, so the insertion pushes row 3 out: "RRRR" becomes "R.RR", and the
    // dropped row loses its index.
    sheet->insertRowAtIndex(1);
    EXPECT_EQ(rowSlots(), "R.RR");
    EXPECT_EQ(last->index(), -1);
    EXPECT_EQ(sheet->maxRows(), 3);

    // With dynamic size the limit gives way instead of the last row: it rises from 3 to 4 and
    // "R.RR" becomes "R..RR".
    sheet->setDynamicSize(true);
    sheet->insertRowAtIndex(1);
    EXPECT_EQ(sheet->maxRows(), 4);
    EXPECT_EQ(rowSlots(), "R..RR");
}

TEST_F(SheetFixture, RemovingAColumnTakesItsCellsAndUndoPutsThemBack)
{
    auto cell = makeRef<TSCell>(nullptr);
    sheet->insertCell(cell.get(), 2, 1);
    Ref<TSColumn> column(sheet->columnAtIndex(2));
    undo.endEventGroup();
    sheet->removeColumnAtIndex(2);
    EXPECT_EQ(column->index(), -1);
    // The lookup goes by the column object, because the removed column no longer has an index to
    // ask with.
    EXPECT_EQ(sheet->rowAtIndex(1)->cellAtColumn(column.get()), nullptr);
    undo.undo();
    EXPECT_EQ(sheet->columnAtIndex(2), column.get());
    EXPECT_EQ(sheet->cellAtColumnIndex(2, 1), cell.get());
}

TEST_F(SheetFixture, LeavingTheDocumentRemovesRowsWithUndo)
{
    sheet->createRowAtIndex(1);
    undo.endEventGroup();
    // The rows go when the document does, but the removal is still recorded with the document's
    // manager, so undo rejoins the document and restores the row.
    sheet->setDocument(nullptr);
    EXPECT_TRUE(sheet->rows().isEmpty());
    undo.undo();
    EXPECT_EQ(sheet->document(), document.get());
    EXPECT_EQ(rowSlots(), ".R");
}

TEST_F(SheetFixture, PrintGridLineWithoutRepeatedRangesUndoesSilently)
{
    NotificationRecorder rec;
    TSLine* line = TSPatternedLine::patternedLineForLineStyle(1, Qt::black);
    sheet->setPrintGridLine(line);
    EXPECT_EQ(sheet->printGridLine(), line);
    // The sheet has no repeated ranges, so the new line is recorded for undo but nothing is
    // posted.
    EXPECT_TRUE(rec.notifications.empty());
    undo.undo();
    EXPECT_EQ(sheet->printGridLine(), nullptr);
}
