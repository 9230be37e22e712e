// Format > Sort...: the dialog's direction and keys from the selection, its key rows, and
// the sort it runs as one undo step.

#include "AppTestSupport.h"

#include "PLDocumentWindow.h"
#include "PLEditView.h"
#include "PLMainMenu.h"
#include "PLSortController.h"
#include "PLSortDescriptionController.h"
#include "TSDocument.h"
#include "TSSelection.h"
#include "TSSheet.h"
#include "TSSortDescriptor.h"
#include "UndoManager.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace {

// Opens the sort dialog through the menu action and ends it again, so each test runs the whole
// path from selection to sheet. The document and its first sheet are plain pointers that the
// fixture does not delete.
class SortDialogTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        document = newShownDocument(1);
        sheet = document->document()->sheetAtIndex(0);
    }

    PLEditView* view() const { return document->editView(); }
    // Points are column then row, counted from 0, and -1 as a start marks whole columns or whole
    // rows. Returns null if the action is disabled for the selection, so callers assert the result
    // before using it. The dialog is found as a child of the window, which requires the one before
    // it to be gone; end takes care of that.
    PLSortController* open(_TSPoint from, _TSPoint to)
    {
        view()->setSelectionFrom(from, to);
        QAction* item = document->mainWindow()->action(QStringLiteral("sort"));
        // Brings the action's enabled state in line with the new selection. Triggering a disabled
        // action would do nothing.
        PLMainMenu::validate(document->mainWindow()->actions(), document);
        if (!item->isEnabled())
            return nullptr;
        item->trigger();
        return document->mainWindow()->findChild<PLSortController*>();
    }
    static QStringList keysOf(const PLSortDescriptionController* row)
    {
        QStringList keys;
        for (int i = 0; i < row->keyPopUp()->count(); ++i)
            keys.append(row->keyPopUp()->itemText(i));
        return keys;
    }
    // Sorts or cancels, then closes the event so that a sort becomes an undo step of its own. The
    // deferred deletions are delivered by hand, because the test never returns to an event loop
    // that would do it; otherwise the next open could find the old dialog.
    void end(PLSortController* dialog, bool sort)
    {
        if (sort)
            dialog->findChild<QPushButton*>(QStringLiteral("sortButton"))->click();
        else
            dialog->reject();
        document->noteEventEnded();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Reads from the first row down, so tests whose table starts in row 2 drop the first value
    // with mid(1).
    QStringList column(int c, int rows) const
    {
        QStringList values;
        for (int r = 0; r < rows; ++r)
            values.append(sheet->cellContentAtColumnIndex(c, r));
        return values;
    }

    PLDocument* document = nullptr;
    TSSheet* sheet = nullptr;
};

} // namespace

TEST_F(SortDialogTest, TheDirectionAndKeysFollowTheSelection)
{
    // Several rows: the rows are sorted, by the selected columns.
    PLSortController* dialog = open({1, 1}, {3, 9});
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_TRUE(dialog->sortRows());
    EXPECT_EQ(dialog->orderByText()->text(), QStringLiteral("By the following columns:"));
    ASSERT_EQ(dialog->descriptionControllers().size(), 1);
    PLSortDescriptionController* first = dialog->descriptionControllers()[0];
    // Columns 1 to 3 are selected and appear by letter, starting with B.
    EXPECT_EQ(keysOf(first), (QStringList{"B", "C", "D"}));
    EXPECT_EQ(first->selectedKeyIndex(), 0);
    EXPECT_FALSE(first->removeButton()->isEnabled()) << "the only row stays";
    end(dialog, false);

    // Inside one row: its columns are sorted, by that row alone.
    dialog = open({2, 4}, {6, 4});
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->sortRows());
    EXPECT_EQ(dialog->orderByText()->text(), QStringLiteral("By the following rows:"));
    // Row index 4 is shown as 5, the way the sheet numbers its rows.
    EXPECT_EQ(keysOf(dialog->descriptionControllers()[0]), QStringList{"5"});
    end(dialog, false);

    // Whole columns of an empty sheet: columns, by its first row alone.
    dialog = open({0, -1}, {1, sheet->maxRows()});
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->sortRows());
    // With no cells to limit the keys, one key remains where the full height of the sheet would
    // otherwise be offered.
    EXPECT_EQ(dialog->keyCount(), 1);
    EXPECT_EQ(keysOf(dialog->descriptionControllers()[0]), QStringList{"1"});
    end(dialog, false);

    // Whole rows: rows, by the first column; as columns, by the selected rows.
    dialog = open({-1, 2}, {sheet->maxColumns(), 5});
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->sortRows());
    EXPECT_EQ(keysOf(dialog->descriptionControllers()[0]), QStringList{"A"});
    // Button 0 sorts rows and button 1 sorts columns. Switching replaces the keys: rows 2 to 5 by
    // index now appear as 3 to 6.
    dialog->sortMatrix()->button(1)->click();
    EXPECT_EQ(keysOf(dialog->descriptionControllers()[0]), (QStringList{"3", "4", "5", "6"}));
    end(dialog, false);
}

TEST_F(SortDialogTest, WholeLinesOfferKeysUpToTheCellsOfAMillionRowSheet)
{
    // A1:D3 hold a table, F10 a note beside it; the sheet reaches row 1,000,000.
    sheet->setMaximumRows(1'000'000);
    // Read only after the sheet has grown, since the selections below use it as their last row.
    const int rows = sheet->maxRows();
    const int columns = sheet->maxColumns();
    const QStringList table{"3", "1", "4", "2", "b", "d", "a", "c", "30", "10", "40", "20"};
    // Fills four columns row by row: entry 6, the a, goes to column 6 % 4 = 2 and row 6 / 4 = 1,
    // which is C2.
    for (int i = 0; i < table.size(); ++i)
        sheet->setCellContent(table[i], i % 4, i / 4);
    sheet->setCellContent(QStringLiteral("note"), 5, 9);
    document->noteEventEnded();

    // sortRows and keys are what the dialog must show after the switch, if there is one.
    struct Case {
        const char* what;
        _TSPoint from, to;
        bool switchDirection;
        bool sortRows;
        QStringList keys;
    };
    const QStringList rowsToThree{"1", "2", "3"};
    const QStringList rowsToTen{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
    const QStringList columnsToF{"A", "B", "C", "D", "E", "F"};
    // The keys end at the last cell inside the selection, not at the last cell of the sheet.
    // Columns A:D end at row 3, while A:F take in the note and reach row 10. Rows 2 to 5 do not
    // contain the note, so their columns end at D and not at F. Keys still start at the first row
    // or column, even where the table begins further on.
    const Case cases[] = {
        {"whole columns A:D stop at the table's last row", {0, -1}, {3, rows}, false, false, rowsToThree},
        {"whole columns A:F reach the note", {0, -1}, {5, rows}, false, false, rowsToTen},
        {"whole columns from C count from row 1", {2, -1}, {4, rows}, false, false, rowsToThree},
        {"empty whole columns offer their first row", {7, -1}, {8, rows}, false, false, {"1"}},
        {"whole columns sorted as rows offer their columns", {0, -1}, {3, rows}, true, true, {"A", "B", "C", "D"}},
        {"select all stops at the last column", {-1, -1}, {columns, rows}, false, true, columnsToF},
        {"select all sorted as columns stops at the last row", {-1, -1}, {columns, rows}, true, false, rowsToTen},
        {"whole rows stop at their last column holding a cell", {-1, 1}, {columns, 4}, false, true, {"A", "B", "C", "D"}},
        {"whole rows sorted as columns offer their rows", {-1, 1}, {columns, 4}, true, false, {"2", "3", "4", "5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PLSortController* dialog = open(c.from, c.to);
        ASSERT_TRUE(dialog);
        // Clicks whichever direction the dialog did not open with.
        if (c.switchDirection)
            dialog->sortMatrix()->button(dialog->sortRows() ? 1 : 0)->click();
        EXPECT_EQ(dialog->sortRows(), c.sortRows);
        // Compared before the names are: if the limit failed, a whole column would bring as many
        // keys as the sheet has rows.
        EXPECT_EQ(dialog->keyCount(), c.keys.size());
        EXPECT_EQ(keysOf(dialog->descriptionControllers()[0]), c.keys);
        end(dialog, false);
    }
}

TEST_F(SortDialogTest, WholeColumnsSortLeftToRightAndTopToBottom)
{
    sheet->setMaximumRows(1'000'000);
    const int rows = sheet->maxRows();
    const QStringList table{"3", "1", "4", "2", "b", "d", "a", "c"};
    for (int i = 0; i < table.size(); ++i)
        sheet->setCellContent(table[i], i % 4, i / 4);
    // Goes to C20, far below the two table rows, so the sort has to reach across empty rows.
    sheet->setCellContent(QStringLiteral("below"), 2, 19);
    document->noteEventEnded();
    auto line = [this](int row) {
        QStringList values;
        for (int c = 0; c < 4; ++c)
            values.append(sheet->cellContentAtColumnIndex(c, row));
        return values;
    };

    // Columns A:D by their second row, descending: the columns move whole.
    PLSortController* dialog = open({0, -1}, {3, rows});
    ASSERT_TRUE(dialog);
    ASSERT_EQ(dialog->keyCount(), 20) << "a cell further down makes every row to it a key";
    PLSortDescriptionController* first = dialog->descriptionControllers()[0];
    // Key positions start at 0, so 1 is the second row.
    first->setSelectedKeyIndex(1);
    EXPECT_EQ(first->keyPopUp()->currentText(), QStringLiteral("2"));
    // Entry 1 of the order menu is descending.
    first->orderPopUp()->setCurrentIndex(1);
    end(dialog, true);
    // Row 2 holds b, d, a, c. Descending, that puts the columns in the order B, D, A, C, and row 1
    // goes along with them as 1, 2, 3, 4.
    EXPECT_EQ(line(0), (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(line(1), (QStringList{"d", "c", "b", "a"}));
    EXPECT_EQ(sheet->cellContentAtColumnIndex(3, 19), QStringLiteral("below")) << "column C moved to D";
    EXPECT_EQ(document->undoManager()->undoActionName(), QStringLiteral("Sort"));
    document->undo();
    EXPECT_EQ(line(0), table.mid(0, 4));

    // The same columns as rows by column C, ascending: texts before numbers, the empty rows
    // within the cells as 0, and none of the empty rows below them.
    dialog = open({0, -1}, {3, rows});
    ASSERT_TRUE(dialog);
    dialog->sortMatrix()->button(0)->click();
    ASSERT_EQ(dialog->keyCount(), 4);
    // Position 2 is column C, which holds 4, a, seventeen empty cells and below.
    dialog->descriptionControllers()[0]->setSelectedKeyIndex(2);
    end(dialog, true);
    // The texts a and below come first, then the empty rows as 0, then 4. Row 2 thus moves to the
    // top, row 20 to second place, and the old first row to index 19, behind the seventeen empty
    // ones.
    EXPECT_EQ(line(0), (QStringList{"b", "d", "a", "c"}));
    EXPECT_EQ(sheet->cellContentAtColumnIndex(2, 1), QStringLiteral("below"));
    EXPECT_EQ(line(2), QStringList(4));
    EXPECT_EQ(line(19), (QStringList{"3", "1", "4", "2"}));
    // Had the empty rows down to the sheet's end taken part, they would count as 0 too and push
    // the row with 4 down to the bottom.
    EXPECT_EQ(line(rows), QStringList(4)) << "the table stays at the top";
}

TEST_F(SortDialogTest, KeyRowsAreAddedBelowRemovedAndFollowTheDirection)
{
    PLSortController* dialog = open({0, 0}, {3, 4});
    ASSERT_TRUE(dialog);
    // Lets the layout settle, so that the height measured next is that of a single key row.
    QCoreApplication::processEvents();
    const int oneRow = dialog->height();
    PLSortDescriptionController* first = dialog->descriptionControllers()[0];

    // Below the first key comes the next one.
    first->addButton()->click();
    ASSERT_EQ(dialog->descriptionControllers().size(), 2);
    PLSortDescriptionController* second = dialog->descriptionControllers()[1];
    EXPECT_EQ(second->selectedKeyIndex(), 1);
    EXPECT_TRUE(first->removeButton()->isEnabled());
    EXPECT_TRUE(second->removeButton()->isEnabled());
    QCoreApplication::processEvents();
    EXPECT_TRUE(second->isVisible());
    EXPECT_GT(dialog->height(), oneRow) << "the window grows by a row";

    // Below a row on the last key comes the key before it; a new row goes right below.
    second->setSelectedKeyIndex(3);
    first->setSelectedKeyIndex(3);
    // Position 3 is the last of four keys, so there is no next one and the new row takes 2. It
    // goes between the first and the second row, which moves to index 2.
    first->addButton()->click();
    ASSERT_EQ(dialog->descriptionControllers().size(), 3);
    EXPECT_EQ(dialog->descriptionControllers()[1]->selectedKeyIndex(), 2);
    EXPECT_EQ(dialog->descriptionControllers()[2], second);

    // The other direction: every row gets the row names, its position kept or clamped.
    dialog->descriptionControllers()[1]->setSelectedKeyIndex(1);
    dialog->sortMatrix()->button(1)->click();
    EXPECT_EQ(dialog->orderByText()->text(), QStringLiteral("By the following rows:"));
    for (const PLSortDescriptionController* row : dialog->descriptionControllers())
        EXPECT_EQ(keysOf(row), (QStringList{"1", "2", "3", "4", "5"}));
    // Five rows are selected, so position 3 still exists and is kept.
    EXPECT_EQ(dialog->descriptionControllers()[0]->selectedKeyIndex(), 3);
    EXPECT_EQ(dialog->descriptionControllers()[1]->selectedKeyIndex(), 1);
    // The selection changes under the open dialog. Two rows and four columns make it choose the
    // direction anew, back to sorting rows.
    view()->setSelectionFrom({0, 0}, {3, 1});
    dialog->setSelection(view()->selection());
    EXPECT_TRUE(dialog->sortRows()) << "two rows are more than one";
    EXPECT_EQ(keysOf(dialog->descriptionControllers()[0]), (QStringList{"A", "B", "C", "D"}));
    dialog->sortMatrix()->button(1)->click();
    // Position 3 fits the four columns but not the two rows, so it drops to 1.
    EXPECT_EQ(dialog->descriptionControllers()[0]->selectedKeyIndex(), 1) << "clamped to the last of two rows";

    // Removing rows down to one disables the last one's remove button.
    dialog->descriptionControllers()[2]->removeButton()->click();
    // The highest index is removed first, so that index 0 still names the same row. The one in the
    // middle remains.
    dialog->descriptionControllers()[0]->removeButton()->click();
    ASSERT_EQ(dialog->descriptionControllers().size(), 1);
    EXPECT_FALSE(dialog->descriptionControllers()[0]->removeButton()->isEnabled());
    // A removed row leaves the dialog's list at once, but its widget lives on until the deferred
    // deletion runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(dialog->findChildren<PLSortDescriptionController*>().size(), 1);
    end(dialog, false);

    // With one key only, a new row keeps the first.
    dialog = open({0, 0}, {0, 4});
    ASSERT_TRUE(dialog);
    // With a single column there is neither a next key nor one before it, so both rows stay on
    // position 0.
    dialog->descriptionControllers()[0]->addButton()->click();
    EXPECT_EQ(dialog->descriptionControllers()[1]->selectedKeyIndex(), 0);
    // Two rows on one column give two keys on it.
    const QList<TSSortDescriptor> descriptors = dialog->sortDescriptors();
    ASSERT_EQ(descriptors.size(), 2);
    EXPECT_EQ(descriptors[0].keyIndex(), 0);
    EXPECT_EQ(descriptors[1].keyIndex(), 0);
    end(dialog, false);
}

TEST_F(SortDialogTest, SortingByTheChosenKeysIsOneUndoStepAndCancelChangesNothing)
{
    const QStringList names{"pear", "apple", "fig", "kiwi", "date", "lime"};
    const QStringList groups{"2", "1", "2", "1", "2", "1"};
    // Builds a table in B2:D7 of name, group and original position. The position shows whether
    // whole rows moved.
    for (int r = 0; r < 6; ++r) {
        sheet->setCellContent(names[r], 1, r + 1);
        sheet->setCellContent(groups[r], 2, r + 1);
        sheet->setCellContent(QString::number(r + 1), 3, r + 1);
    }
    // Lies in D9, below the sorted rows, and adds 1 to 6. The sum stays 21 in whatever order the
    // rows are.
    sheet->setCellContent(QStringLiteral("=SUM(D2:D7)"), 3, 8);
    document->noteEventEnded();
    // Remembered so that cancelling can be shown to add no undo step.
    const QString undoName = document->undoManager()->undoActionName();

    PLSortController* dialog = open({1, 1}, {3, 6});
    ASSERT_TRUE(dialog);
    end(dialog, false);
    EXPECT_EQ(column(1, 7).mid(1), names);
    EXPECT_EQ(document->undoManager()->undoActionName(), undoName);

    // Group descending, then name ascending.
    dialog = open({1, 1}, {3, 6});
    ASSERT_TRUE(dialog);
    PLSortDescriptionController* first = dialog->descriptionControllers()[0];
    // The keys are columns B, C and D, so position 1 is the group and position 0, used for the
    // added row, the name.
    first->setSelectedKeyIndex(1);
    first->orderPopUp()->setCurrentIndex(1);
    first->addButton()->click();
    dialog->descriptionControllers()[1]->setSelectedKeyIndex(0);
    end(dialog, true);
    // Group 2 comes first with date, fig and pear, then group 1 with apple, kiwi and lime. Their
    // old positions 5, 3, 1, 2, 4, 6 follow along.
    EXPECT_EQ(column(1, 7).mid(1), (QStringList{"date", "fig", "pear", "apple", "kiwi", "lime"}));
    EXPECT_EQ(column(3, 7).mid(1), (QStringList{"5", "3", "1", "2", "4", "6"})) << "whole rows move";
    EXPECT_EQ(sheet->cellDoubleValueAtColumnIndex(3, 8), 21.0);
    EXPECT_EQ(document->undoManager()->undoActionName(), QStringLiteral("Sort"));

    // Moves the selection away first, so that the check after the undo proves that the sorted
    // range is selected again.
    view()->setSelectionFrom({0, 0}, {0, 0});
    document->undo();
    EXPECT_EQ(column(1, 7).mid(1), names);
    EXPECT_EQ(view()->selection()->range(), (_TSPointRange{{1, 1}, {3, 6}}));
    document->redo();
    EXPECT_EQ(column(1, 7)[1], QStringLiteral("date"));

    // Columns by a row: the row's values order them.
    sheet->removeAllCells();
    for (int c = 0; c < 4; ++c)
        sheet->setCellContent(QString::number(10 - c), c, 0);
    document->noteEventEnded();
    // One row alone selects the column direction with that row as its only key, and the order is
    // left at its default, ascending.
    dialog = open({0, 0}, {3, 0});
    ASSERT_TRUE(dialog);
    end(dialog, true);
    // The values 10, 9, 8, 7 are compared as numbers: as texts, 10 would come before 7.
    EXPECT_EQ(sheet->cellContentAtColumnIndex(0, 0), QStringLiteral("7"));
    EXPECT_EQ(sheet->cellContentAtColumnIndex(3, 0), QStringLiteral("10"));
}
