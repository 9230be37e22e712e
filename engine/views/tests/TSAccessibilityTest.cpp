// The grid, its rows, columns, cells, headers and page areas as assistive clients read them,
// directly and through the platform's accessibility interfaces.

#include "AttributedString.h"
#include "TSAccessibilityCell.h"
#include "TSAccessibilityColumn.h"
#include "TSAccessibilityFooter.h"
#include "TSAccessibilityKeys.h"
#include "TSAccessibilityFactory.h"
#include "TSAccessibilityRow.h"
#include "TSAccessibleScrollView.h"
#include "TSCell.h"
#include "TSColumnHeaderView.h"
#include "TSRowHeaderView.h"
#include "TSClipView.h"
#include "TSScrollView.h"
#include "TSGridAccessibility.h"
#include "TSHeaderAccessibility.h"
#include "TSSelection.h"
#include "TSSheet.h"
#include "TSStyle.h"
#include "TSView.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QCoreApplication>
#include <QScrollBar>
#include <gtest/gtest.h>

namespace K = TSAccessibilityKey;
using Note = TSAccessibilityElement::Notification;

namespace {

// Reads a sheet's accessibility nodes by attribute key and checks that they agree with the sheet,
// its selection and its geometry. The fixture ties one sheet to one view and records the
// notifications that nodes send, so a test can change the sheet or the selection and then look at
// both the attributes and the notes. Nodes come into being when asked for, so asking for a row or
// a cell is itself a step of a test and affects what is announced later. Later tests read the same
// nodes through QAccessible, and the last two put the view into a scroll view. Teardown runs in a
// fixed order: view, notification handler, sheet.
struct Grid : ::testing::Test {
    Ref<TSSheet> sheet = makeRef<TSSheet>(QStringLiteral("Sheet1"));
    std::unique_ptr<TSView> view = std::make_unique<TSView>();
    // Read by the member initializer, which runs before the constructor body installs the
    // recording handler; otherwise it would hold the recorder itself and there would be nothing to
    // restore.
    TSAccessibilityElement::NotificationHandler previous = TSAccessibilityElement::notificationHandler();
    // Holds plain addresses, and a node may be gone after its Destroyed note. Compare the
    // pointers, but do not follow them unless the node is known to be alive.
    std::vector<std::pair<TSAccessibilityElement*, Note>> notes;

    Grid()
    {
        view->setDataSource(sheet.get());
        // The handler is shared by all elements, so the recorder passes each notification on to
        // the one it replaced. It captures this and must not stay installed after the fixture is
        // gone.
        TSAccessibilityElement::setNotificationHandler([this](TSAccessibilityElement& e, Note n) {
            notes.emplace_back(&e, n);
            if (previous)
                previous(e, n);
        });
    }
    ~Grid() override
    {
        // The view goes first, while the sheet it reads is still open and the recorder can still
        // write to notes. Left to the implicit member destruction, notes would be destroyed before
        // view, because members go in reverse order of declaration.
        view.reset();
        TSAccessibilityElement::setNotificationHandler(previous);
        sheet->close();
    }
    TSGridAccessibility& grid() { return view->accessibility(); }
    // Column comes first, then row, both counted from zero. The position must lie inside the
    // sheet, since the result is dereferenced unchecked. The call may also make the node, which
    // matters to tests that count nodes or notes.
    TSAccessibilityCell& cell(int column, int row) { return *grid().accessibilityCell(column, row); }
    QString text(TSAccessibilityElement& e, const QString& key) { return e.attributeValue(key).toString(); }
    // Counts from the start of the test, as notes is not cleared in between; expected counts are
    // therefore running totals.
    int count(Note kind) const
    {
        return int(std::count_if(notes.begin(), notes.end(), [kind](const auto& n) { return n.second == kind; }));
    }
};

} // namespace

TEST_F(Grid, TableHasOneNodePerRowAndColumnPlusTheHeader)
{
    EXPECT_EQ(text(grid(), K::Role), "AXTable");
    EXPECT_EQ(text(grid(), K::RoleDescription), "table");
    EXPECT_EQ(text(grid(), K::Help), "Sheet1");
    EXPECT_EQ(grid().rowCount(), 256);
    EXPECT_EQ(grid().columnCount(), 26);
    // 256 rows, 26 columns and one column header group make 283. The children keep that order:
    // rows at 0 to 255, columns at 256 to 281, the header at 282.
    EXPECT_EQ(grid().childCount(), 283);
    const auto children = grid().attributeValue(K::Children).value<TSAccessibilityElementList>();
    ASSERT_EQ(children.size(), 283);
    EXPECT_EQ(children[0], grid().accessibilityRow(0));
    EXPECT_EQ(children[256], grid().accessibilityColumn(0));
    EXPECT_EQ(children[282], &grid().columnHeaders());
    // Index 260 is the column at 260 - 256 = 4, so the lookup has to add the row count back.
    EXPECT_EQ(grid().indexOfChild(children[260]), 260);
    // The header is the last child, so hiding it shortens the list to 282 without moving the rows
    // or columns.
    view->setHasColumnHeader(false);
    EXPECT_EQ(grid().childCount(), 282);
    EXPECT_FALSE(grid().attributeValue(K::Header).isValid());
}

TEST_F(Grid, NodesOfALargeSheetAreMadeOnlyWhenAskedFor)
{
    // The limit is the highest index, not a count: 999999 gives 1000000 rows, and index 1000000 is
    // the first one outside.
    sheet->setMaxRows(999999);
    EXPECT_EQ(grid().rowCount(), 1000000);
    // Asking for the row count must not make nodes; with a million rows that would be costly.
    EXPECT_EQ(grid().existingRowCount(), 0);
    TSAccessibilityCell* c = grid().accessibilityCell(3, 765432);
    ASSERT_NE(c, nullptr);
    // Column 3 is D, and the zero-based row 765432 reads as 765433.
    EXPECT_EQ(text(*c, K::Help), "D765433");
    // Reaching one cell makes the row that holds it and nothing for its neighbours.
    EXPECT_EQ(grid().existingRowCount(), 1);
    EXPECT_EQ(grid().existingRow(765432)->existingCells().size(), 1);
    EXPECT_EQ(grid().accessibilityRow(1000000), nullptr);
    // The sheet still has 26 columns, so the last valid index is 25 and index 26 yields null.
    EXPECT_EQ(grid().accessibilityRow(765432)->accessibilityCellAtIndex(26), nullptr);
}

TEST_F(Grid, HeaderEntriesReadTheirNumbersAndLetters)
{
    // Highest index 30, so 31 columns: index 27 below exists and index 31 does not.
    sheet->setMaxColumns(30);
    TSAccessibilityElement* row0 = grid().rowHeaders().headerAtIndex(0);
    EXPECT_EQ(text(*row0, K::Help), "row 1");
    EXPECT_EQ(text(*row0, K::Value), "row 1");
    EXPECT_EQ(row0->attributeValue(K::NumberOfCharacters).toInt(), 5);
    EXPECT_EQ(text(*row0, K::Role), "AXTextField");
    // Indices 0 to 25 are A to Z, 26 is AA and 27 is AB.
    EXPECT_EQ(text(*grid().columnHeaders().headerAtIndex(27), K::Value), "column-AB");
    EXPECT_EQ(text(grid().rowHeaders(), K::Help), "row header");
    EXPECT_EQ(text(grid().columnHeaders(), K::Help), "column header");
    EXPECT_EQ(text(grid().rowHeaders(), K::RoleDescription), "group");
    EXPECT_EQ(grid().rowHeaders().attributeValue(K::Children).value<TSAccessibilityElementList>().size(), 256);
    EXPECT_EQ(text(*grid().accessibilityRow(4), K::Help), "row:5");
    EXPECT_EQ(grid().accessibilityColumn(31), nullptr);
    EXPECT_EQ(grid().accessibilityColumn(2)->attributeValue(K::Header).value<TSAccessibilityElement*>(),
              grid().columnHeaders().headerAtIndex(2));
}

TEST_F(Grid, HelpNamesTheKindOfValueAndTheComment)
{
    sheet->setCellContent(QStringLiteral("42"), 0, 0);
    sheet->setCellContent(QStringLiteral("plain"), 1, 0);
    sheet->setCellContent(QStringLiteral("=1+2"), 2, 0);
    sheet->setCellComment(QStringLiteral("note"), 1, 0);
    sheet->setCellContent(QStringLiteral("TRUE"), 3, 0);
    // Only the beginning is compared for numbers, formulas and booleans; the whole text is printed
    // if the check fails.
    EXPECT_TRUE(text(cell(0, 0), K::Help).startsWith("A1, number ")) << text(cell(0, 0), K::Help).toStdString();
    // Plain text gets no kind word, so the comment follows the cell's name directly.
    EXPECT_EQ(text(cell(1, 0), K::Help), "B1, comment note");
    EXPECT_TRUE(text(cell(2, 0), K::Help).startsWith("C1, formula ")) << text(cell(2, 0), K::Help).toStdString();
    EXPECT_TRUE(text(cell(3, 0), K::Help).startsWith("D1, boolean ")) << text(cell(3, 0), K::Help).toStdString();
    // The value is the formula's result as shown, not its source, and the character count follows
    // it: "3" has one character.
    EXPECT_EQ(text(cell(2, 0), K::Value), "3");
    EXPECT_EQ(cell(2, 0).attributeValue(K::NumberOfCharacters).toInt(), 1);
    EXPECT_EQ(text(cell(2, 0), K::Description), "C1, has formula");
    EXPECT_EQ(text(cell(1, 0), K::Description), "B1, has comment");
    // A position without a cell object.
    EXPECT_EQ(text(cell(5, 5), K::Help), "F6");
    EXPECT_EQ(text(cell(5, 5), K::Description), "F6");
    // An empty position has no value at all, which differs from an empty string, yet its character
    // count still reads as 0.
    EXPECT_FALSE(cell(5, 5).attributeValue(K::Value).isValid());
    EXPECT_EQ(cell(5, 5).attributeValue(K::NumberOfCharacters).toInt(), 0);
    EXPECT_EQ(text(cell(5, 5), K::Role), "AXTextField");
    EXPECT_EQ(text(cell(5, 5), K::Subrole), "AXUnknown");
}

TEST_F(Grid, DescriptionTellsHowTextRunsOverItsNeighbours)
{
    // Sixty wide letters need far more room than a few 75-point columns, so the neighbours or the
    // sheet's edge decide where the text ends.
    const QString wide(60, QLatin1Char('W'));
    sheet->setCellContent(wide, 0, 0);
    sheet->setCellContent(QStringLiteral("stop"), 3, 0);
    // The text starts in A1 and crosses B1 and C1, which makes 2 cells, before D1 stops it.
    EXPECT_EQ(text(cell(0, 0), K::Description),
              "A1, overlaps 2 cells to the right and is clipped by non empty cell D1");
    // Nothing to stop it: it reaches the sheet's end.
    sheet->setCellContent(wide, 24, 2);
    // Column 24 is Y and only Z lies to its right, hence one cell and then the sheet's end.
    EXPECT_EQ(text(cell(24, 2), K::Description),
              "Y3, overlaps 1 cells to the right and is clipped by the sheet size");
    sheet->setCellContent(QStringLiteral("fits"), 0, 4);
    EXPECT_EQ(text(cell(0, 4), K::Description), "A5");
    // Right-aligned text sticking out left of column A.
    sheet->setCellContent(wide, 0, 6);
    Ref<TSSelection> selection = makeRef<TSSelection>(sheet.get());
    selection->setRangeFromColumnIndex(0, 6, 0, 6);
    selection->setCellHorizontalAlignment(TSStyle::Right);
    EXPECT_EQ(text(cell(0, 6), K::Description), "A7, clipped by non empty cell to the left");
    // Further right it runs over the empty cells to its left, and an empty merged block
    // counts once.
    sheet->setCellContent(wide, 3, 8);
    sheet->setCellContent(QStringLiteral("x"), 0, 8);
    sheet->setCellContent(QStringLiteral("y"), 1, 8);
    sheet->setCellContent(QString(), 1, 8);
    selection->setRangeFromColumnIndex(3, 8, 3, 8);
    selection->setCellHorizontalAlignment(TSStyle::Right);
    // Merging B9 and C9 leaves one empty block between A9 and D9, so the count is 1 where two
    // separate cells would give 2.
    sheet->mergeCellsFrom({1, 8}, {2, 8}, {1, 8});
    EXPECT_EQ(text(cell(3, 8), K::Description), "D9, overlaps 1 cells to the left and is clipped by non empty cell A9");
    sheet->setCellContent(wide, 3, 10);
    selection->setRangeFromColumnIndex(3, 10, 3, 10);
    selection->setCellHorizontalAlignment(TSStyle::Right);
    // C11, B11 and A11 are all empty, so the text crosses 3 cells and then meets the sheet's left
    // edge.
    EXPECT_EQ(text(cell(3, 10), K::Description), "D11, overlaps 3 cells to the left and is clipped by the sheet size");
}

TEST_F(Grid, MergedBlockAnswersAsOneForEachPosition)
{
    sheet->setCellContent(QStringLiteral("m"), 1, 1);
    sheet->mergeCellsFrom({1, 1}, {2, 2}, {1, 1});
    const QVariant position = cell(1, 1).attributeValue(K::Position);
    const QVariant size = cell(1, 1).attributeValue(K::Size);
    // All four positions of the block must give the block's own place and size, so a client
    // reaching it through any row or column gets the same rectangle.
    for (const _TSPoint p : {_TSPoint{1, 1}, _TSPoint{2, 1}, _TSPoint{1, 2}, _TSPoint{2, 2}}) {
        EXPECT_EQ(text(cell(p.column, p.row), K::Help).left(20), "merged from B2 to C3");
        EXPECT_EQ(cell(p.column, p.row).attributeValue(K::Position), position);
        EXPECT_EQ(cell(p.column, p.row).attributeValue(K::Size), size);
    }
    // Two columns of 75 and two rows of 15, less one unit each way: 149 by 29. The unit is taken
    // off once for the block, not once per cell.
    EXPECT_EQ(size.toSizeF(), QSizeF(2 * 75.0 - 1.0, 2 * 15.0 - 1.0));
}

TEST_F(Grid, SizesAtZoomTwoAreTwiceLessTwo)
{
    // The factor is set on the column header view alone, yet cells, rows, columns and row headers
    // must all follow it. The unit taken off is scaled too: (75 - 1) * 2 = 148 and (15 - 1) * 2 =
    // 28.
    view->columnHeaderView()->setScaleFactor(2.0f);
    EXPECT_EQ(cell(0, 0).attributeValue(K::Size).toSizeF(), QSizeF(2 * 75.0 - 2, 2 * 15.0 - 2));
    EXPECT_EQ(grid().accessibilityRow(0)->attributeValue(K::Size).toSizeF().height(), 2 * 15.0 - 2);
    EXPECT_EQ(grid().accessibilityColumn(0)->attributeValue(K::Size).toSizeF().width(), 2 * 75.0 - 2);
    EXPECT_EQ(grid().rowHeaders().headerAtIndex(0)->attributeValue(K::Size).toSizeF().height(), 2 * 15.0 - 2);
    // The rectangle a client gets covers the cell's inside (a view on its own shows its
    // units at scale 1).
    view->columnHeaderView()->setScaleFactor(1.0f);
    const QRectF r = cell(1, 1).screenRect();
    // Cell (1, 1) begins one column and one row in, at (75, 15), and measures 74 by 14.
    EXPECT_EQ(r, QRectF(view->mapToGlobal(QPointF(75.0, 15.0)), QSizeF(74.0, 14.0)));
}

TEST_F(Grid, EnabledFollowsTheSheetAndCellLocks)
{
    sheet->setCellContent(QStringLiteral("a"), 0, 0);
    sheet->setCellContent(QStringLiteral("b"), 1, 0);
    // Cells start out locked, which has no effect until the sheet itself is locked. Unlocking B1
    // beforehand is what keeps it enabled afterwards.
    sheet->cellAtColumnIndex(1, 0)->setLocked(false);
    EXPECT_TRUE(cell(0, 0).attributeValue(K::Enabled).toBool());
    sheet->setLocked(true);
    EXPECT_FALSE(cell(0, 0).attributeValue(K::Enabled).toBool());
    EXPECT_TRUE(cell(1, 0).attributeValue(K::Enabled).toBool());
    // E5 has no cell object, hence no lock of its own, and stays enabled in a locked sheet.
    EXPECT_TRUE(cell(4, 4).attributeValue(K::Enabled).toBool());
    EXPECT_FALSE(grid().rowHeaders().headerAtIndex(0)->attributeValue(K::Enabled).toBool());
    EXPECT_FALSE(grid().columnHeaders().headerAtIndex(0)->attributeValue(K::Enabled).toBool());
    TSAccessibilityHeader header({0, 0}, view.get());
    TSAccessibilityFooter footer({0, 0}, view.get());
    EXPECT_FALSE(header.attributeValue(K::Enabled).toBool());
    EXPECT_FALSE(footer.attributeValue(K::Enabled).toBool());
    EXPECT_FALSE(grid().attributeValue(K::Enabled).toBool());
}

TEST_F(Grid, PageAreasReadTheirOwnText)
{
    sheet->setHeader(AttributedString(QStringLiteral("Top text")));
    sheet->setFooter(AttributedString(QStringLiteral("Foot")));
    TSAccessibilityHeader header({0, 0}, view.get());
    TSAccessibilityFooter footer({0, 0}, view.get());
    EXPECT_EQ(text(header, K::Value), "Top text");
    EXPECT_EQ(text(footer, K::Value), "Foot");
    EXPECT_EQ(footer.attributeValue(K::NumberOfCharacters).toInt(), 4);
    EXPECT_EQ(text(footer, K::Help), "page footer");
    EXPECT_EQ(text(header, K::Description), "page header");
    EXPECT_EQ(text(footer, K::Role), "AXTextArea");
    EXPECT_EQ(text(footer, K::RoleDescription), "text entry area");
    EXPECT_EQ(footer.attributeValue(K::Size).toSizeF(), QSizeF(0, 0));
    EXPECT_FALSE(header.attributeValue(K::TopLevelUIElement).isValid());
    EXPECT_EQ(footer.parentElement(), &grid());
}

TEST_F(Grid, SettingFocusOrSelectionSelects)
{
    TSSelection* selection = view->selection();
    // The value is not looked at.
    grid().rowHeaders().headerAtIndex(3)->setAttributeValue(false, K::Focused);
    EXPECT_EQ(selection->from().row, 3);
    // Focusing a row header selects the whole row, up to the last column, 25.
    EXPECT_EQ(selection->to(), (_TSPoint{25, 3}));
    EXPECT_TRUE(grid().accessibilityRow(3)->attributeValue(K::Selected).toBool());
    EXPECT_FALSE(grid().accessibilityRow(4)->attributeValue(K::Selected).toBool());
    // A column reads as selected as soon as the selection crosses it; the selected row 3 runs
    // through column 7.
    EXPECT_TRUE(grid().accessibilityColumn(7)->attributeValue(K::Selected).toBool());
    grid().columnHeaders().headerAtIndex(2)->setAttributeValue(false, K::Focused);
    EXPECT_EQ(selection->from().column, 2);
    EXPECT_EQ(selection->to(), (_TSPoint{2, 255}));
    grid().accessibilityColumn(5)->setAttributeValue(true, K::Selected);
    EXPECT_EQ(selection->to(), (_TSPoint{5, 255}));
    const auto selectedColumns = grid().attributeValue(K::SelectedColumns).value<TSAccessibilityElementList>();
    ASSERT_EQ(selectedColumns.size(), 1);
    EXPECT_EQ(selectedColumns[0], grid().accessibilityColumn(5));
    // The selected column 5 crosses all rows, so all 256 are reported although no row was selected
    // as such.
    EXPECT_EQ(grid().attributeValue(K::SelectedRows).value<TSAccessibilityElementList>().size(), 256);
    cell(4, 6).setAttributeValue(false, K::Focused);
    EXPECT_EQ(selection->current(), (_TSPoint{4, 6}));
    EXPECT_TRUE(cell(4, 6).attributeValue(K::Focused).toBool());
    EXPECT_EQ(grid().focusedElement(), &cell(4, 6));
    view->clearSelection();
    EXPECT_TRUE(grid().attributeValue(K::SelectedRows).value<TSAccessibilityElementList>().isEmpty());
    // Without a current cell the focus falls back to the grid itself rather than to null.
    EXPECT_EQ(grid().focusedElement(), &grid());
    EXPECT_TRUE(cell(0, 0).isAttributeSettable(K::Focused));
    EXPECT_FALSE(cell(0, 0).isAttributeSettable(K::Value));
}

TEST_F(Grid, SizeChangesDropOnlyWhatWasMadeWithNotice)
{
    sheet->setMaxRows(300);
    // No node had been made when the row limit changed, so there was nothing to announce.
    EXPECT_TRUE(notes.empty());
    grid().accessibilityRow(0);
    grid().accessibilityRow(1);
    grid().accessibilityColumn(0);
    // This cell lies in row 1, which already has a node, so only one more is made. Two rows, one
    // column and one cell give the 4 Destroyed notes below.
    grid().accessibilityCell(2, 1);
    sheet->setMaxColumns(30);
    EXPECT_EQ(count(Note::Destroyed), 4);
    EXPECT_EQ(grid().existingRowCount(), 0);
    EXPECT_EQ(grid().columnCount(), 31);
}

TEST_F(Grid, TextChangesAnnounceTheCellThatWasMade)
{
    sheet->setCellContent(QStringLiteral("before"), 0, 0);
    // Content set before a node exists for the cell goes unannounced; the next line makes the node
    // that the later change is reported on.
    EXPECT_EQ(count(Note::ValueChanged), 0);
    TSAccessibilityCell& a1 = cell(0, 0);
    sheet->setCellContent(QStringLiteral("after"), 0, 0);
    EXPECT_EQ(count(Note::ValueChanged), 1);
    EXPECT_EQ(notes.back().first, &a1);
    EXPECT_EQ(text(a1, K::Value), "after");
}

TEST_F(Grid, CursorMovesAnnounceFocusOnceAndRangeGrowthNot)
{
    view->setSelectionTo({1, 1});
    QCoreApplication::processEvents();
    EXPECT_EQ(count(Note::FocusChanged), 0) << "nothing is announced before a client asks";
    // The result is not needed: asking for the focus is what turns the announcements on.
    grid().focusedElement();
    view->setSelectionTo({2, 2});
    EXPECT_EQ(count(Note::FocusChanged), 0) << "announced later, from the event loop";
    QCoreApplication::processEvents();
    EXPECT_EQ(count(Note::FocusChanged), 1);
    // Both calls keep the start at (2, 2) and only move the far end, so the focus stays where it
    // was and the total remains 1.
    view->setSelectionFrom({2, 2}, {4, 4});
    view->setSelectionFrom({2, 2}, {5, 6});
    QCoreApplication::processEvents();
    EXPECT_EQ(count(Note::FocusChanged), 1);
    grid().accessibilityRow(8)->setAttributeValue(true, K::Selected);
    QCoreApplication::processEvents();
    EXPECT_EQ(count(Note::FocusChanged), 1);
    view->setSelectionTo({0, 3});
    QCoreApplication::processEvents();
    EXPECT_EQ(count(Note::FocusChanged), 2);
    EXPECT_EQ(grid().lastCurrent(), (_TSPoint{0, 3}));
}

TEST_F(Grid, HitTestsFindCellsAndBelowTheGridTheView)
{
    sheet->setMaxRows(9);
    view->resize(400, 400);
    // Columns are 75 wide and rows 15 high, so x = 160 falls in column 2 (150 to 225) and y = 20
    // in row 1 (15 to 30).
    const QPointF inC2 = TSAccessibilityElement::viewPointToScreen(view.get(), {160, 20});
    EXPECT_EQ(grid().hitTest(inC2), &cell(2, 1));
    // The ten rows end at 150, so y = 180 is below them but still inside the 400-high view.
    const QPointF below = TSAccessibilityElement::viewPointToScreen(view.get(), {10, 10 * 15 + 30});
    EXPECT_EQ(grid().hitTest(below), &grid());
    // The point lies in column 2, yet column 1 answers with itself: column nodes neither look for
    // cells nor check the point here.
    EXPECT_EQ(grid().accessibilityColumn(1)->hitTest(inC2), grid().accessibilityColumn(1));
}

TEST_F(Grid, PlatformInterfacesPresentATableOfCells)
{
    sheet->setCellContent(QStringLiteral("hello"), 1, 0);
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(view.get());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->role(), QAccessible::Table);
    ASSERT_NE(table->tableInterface(), nullptr);
    EXPECT_EQ(table->tableInterface()->rowCount(), 256);
    EXPECT_EQ(table->tableInterface()->columnCount(), 26);
    EXPECT_EQ(table->childCount(), 283);
    // Qt's table interface takes the row first, the reverse of the sheet's own calls: (0, 1) is
    // B1.
    QAccessibleInterface* b1 = table->tableInterface()->cellAt(0, 1);
    ASSERT_NE(b1, nullptr);
    EXPECT_EQ(b1->role(), QAccessible::Cell);
    EXPECT_EQ(b1->text(QAccessible::Name), "hello");
    EXPECT_EQ(b1->tableCellInterface()->columnIndex(), 1);
    EXPECT_EQ(b1->parent()->role(), QAccessible::Row);
    // Compares pointers, so going up from a cell must lead to the very interface the query
    // returned, not to an equal second one.
    EXPECT_EQ(b1->parent()->parent(), table);
    EXPECT_EQ(table->indexOfChild(b1->parent()), 0);
    EXPECT_EQ(b1->parent()->indexOfChild(b1), 1);
    EXPECT_EQ(table->child(256)->role(), QAccessible::Column);
    EXPECT_EQ(table->child(282)->role(), QAccessible::Grouping);
    QAccessibleInterface* rowHeaders = QAccessible::queryAccessibleInterface(view->rowHeaderView());
    ASSERT_NE(rowHeaders, nullptr);
    EXPECT_EQ(rowHeaders->child(0)->role(), QAccessible::RowHeader);
    EXPECT_EQ(rowHeaders->child(0)->text(QAccessible::Value), "row 1");
    b1->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
    EXPECT_EQ(view->selection()->current(), (_TSPoint{1, 0}));
    EXPECT_EQ(table->focusChild(), b1);
    EXPECT_TRUE(b1->state().focused);
}

// Nodes look their cell up by position, so a client holding them across a clear reads the
// empty positions (under AddressSanitizer, nothing is read from a freed cell).
TEST_F(Grid, ClearingARangeWhileAClientHoldsItsCells)
{
    QList<QAccessibleInterface*> held;
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(view.get());
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            // The formulas run from =0+1 in A1 to =8+1 in C3, so the first held cell reads "1".
            sheet->setCellContent(QStringLiteral("=%1+1").arg(r * 3 + c), c, r);
            sheet->setCellComment(QStringLiteral("c"), c, r);
            held.append(table->tableInterface()->cellAt(r, c));
        }
    // Two of the held interfaces, A3 and B3, now stand for one merged block, so the clearing below
    // also has to undo a merge.
    sheet->mergeCellsFrom({0, 2}, {1, 2}, {0, 2});
    EXPECT_EQ(held[0]->text(QAccessible::Value), "1");
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            sheet->removeCellAtColumnIndex(c, r);
    for (QAccessibleInterface* cell : held) {
        ASSERT_TRUE(cell->isValid());
        EXPECT_TRUE(cell->text(QAccessible::Value).isEmpty());
        // Only the two-character name, such as "A1", is left once text, comment and merge are
        // gone.
        EXPECT_EQ(cell->text(QAccessible::Description).size(), 2);
        EXPECT_EQ(cell->tableCellInterface()->columnExtent(), 1);
        // The results are ignored; the calls are there to make the node work out its rectangle and
        // state from a position with no cell.
        cell->rect();
        cell->state();
    }
    // Detaches the sheet while the client still holds the interfaces, before the fixture tears the
    // view down.
    view->setDataSource(nullptr);
}

// In a scroll view, zoomed and scrolled, the rectangles clients get lie on the drawn cells
// and header bands.
TEST(GridInScrollView, RectanglesFollowZoomAndScrolling)
{
    Ref<TSSheet> sheet = makeRef<TSSheet>(QStringLiteral("Sheet1"));
    {
        TSScrollView scroll;
        auto* view = new TSView;
        view->setDataSource(sheet.get());
        scroll.resize(800, 600);
        scroll.setDocumentView(view);
        // Scrolled first and zoomed afterwards, so the rectangles must take in both the offset and
        // the scale.
        scroll.scrollToPoint({view->xPointForColumn(3), view->yPointForRow(20)});
        scroll.setScaleFactor(2.0f);
        TSGridAccessibility& grid = view->accessibility();
        const TSClipView* clip = scroll.contentClipView();
        // The expected place comes from the clip view's own mapping, not from the accessibility
        // code, so the two are checked against each other.
        const QRectF drawn = clip->mapFromDocument({view->xPointForColumn(4), view->yPointForRow(22), 75.0f, 15.0f});
        const QRectF r = grid.accessibilityCell(4, 22)->screenRect();
        // Pixels per point: the zoom times the screen's 1.333 at 96 dpi.
        const double s = scroll.pixelScale();
        EXPECT_FLOAT_EQ(s, 2.0 * scroll.screenScale());
        EXPECT_NEAR(r.left(), clip->mapToGlobal(drawn.topLeft()).x(), 1e-3);
        EXPECT_NEAR(r.top(), clip->mapToGlobal(drawn.topLeft()).y(), 1e-3);
        // The 74 by 14 inside of a cell is scaled as a whole, so the unit left out grows with the
        // zoom.
        EXPECT_NEAR(r.width(), 74.0 * s, 1e-3);
        EXPECT_NEAR(r.height(), 14.0 * s, 1e-3);
        // The row's band in the row header, level with the cell.
        const QRectF row = grid.accessibilityRow(22)->screenRect();
        EXPECT_NEAR(row.top(), r.top(), 1e-3);
        EXPECT_NEAR(row.height(), 14.0 * s, 1e-3);
        EXPECT_EQ(row.left(), view->rowHeaderView()->mapToGlobal(QPointF(0, 0)).x());
        const QRectF header = grid.columnHeaders().headerAtIndex(4)->screenRect();
        EXPECT_NEAR(header.left(), r.left(), 1e-3);
        EXPECT_EQ(header.top(), view->columnHeaderView()->mapToGlobal(QPointF(0, 0)).y());
        // A point inside the cell finds it, through its row.
        EXPECT_EQ(grid.hitTest(r.center()), grid.accessibilityCell(4, 22));
        EXPECT_EQ(grid.rowHeaders().hitTest(row.center()), grid.rowHeaders().headerAtIndex(22));
        EXPECT_EQ(grid.columnHeaders().hitTest(header.center()), grid.columnHeaders().headerAtIndex(4));
    }
    sheet->close();
}

// A sheet's scroll view as a screen reader meets it: described by the sheet, the headers
// among its children after the sheet view and the scroll bars, and no focus of its own.
TEST(ScrollViewAccessibility, DescribedByTheSheetWithTheHeadersAmongItsChildren)
{
    // "sheet " is put in front unless the name already begins with that word in whatever case. "My
    // Sheet" only contains it, so it still gets the prefix.
    const std::pair<const char*, const char*> names[] = {
        {"Sheet1", "Sheet1"}, {"sheet two", "sheet two"}, {"SHEETS", "SHEETS"}, {"Budget", "sheet Budget"}, {"My Sheet", "sheet My Sheet"},
    };
    for (const auto& [name, description] : names)
        EXPECT_EQ(TSAccessibleScrollView::descriptionForSheetName(QString::fromUtf8(name)), QString::fromUtf8(description)) << name;

    // Has to come before the query below, so that the scroll view is answered by
    // TSAccessibleScrollView.
    TSAccessibilityFactory::install();
    Ref<TSSheet> sheet = makeRef<TSSheet>(QStringLiteral("Budget"));
    {
        TSScrollView scroll;
        auto* view = new TSView;
        view->setDataSource(sheet.get());
        scroll.resize(600, 400);
        scroll.setDocumentView(view);
        scroll.show();
        QCoreApplication::processEvents();
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&scroll);
        ASSERT_NE(face, nullptr);
        EXPECT_NE(dynamic_cast<TSAccessibleScrollView*>(face), nullptr);
        EXPECT_EQ(face->text(QAccessible::Description), QStringLiteral("sheet Budget"));
        // The description is derived from the sheet, so a client's attempt to set it changes
        // nothing.
        face->setText(QAccessible::Description, QStringLiteral("something else"));
        EXPECT_EQ(face->text(QAccessible::Description), QStringLiteral("sheet Budget"));
        // The same interface must pick up the new name, and the prefix goes because the name now
        // begins with "Sheet".
        sheet->setName(QStringLiteral("Sheet of costs"));
        EXPECT_EQ(face->text(QAccessible::Description), QStringLiteral("Sheet of costs"));
        EXPECT_EQ(face->focusChild(), nullptr);

        QList<QObject*> children;
        for (int i = 0; i < face->childCount(); ++i) {
            QAccessibleInterface* child = face->child(i);
            ASSERT_NE(child, nullptr);
            EXPECT_EQ(face->indexOfChild(child), i);
            children.append(child->object());
        }
        // Guards the lookup at size() - 2 below and leaves room for the sheet view and both
        // headers.
        ASSERT_GE(children.size(), 3);
        // The sheet view first, the headers last: the columns' before the rows'.
        EXPECT_EQ(children.first(), view);
        EXPECT_EQ(children[children.size() - 2], view->columnHeaderView());
        EXPECT_EQ(children.last(), view->rowHeaderView());
        EXPECT_TRUE(children.contains(scroll.verticalScrollBar()));
        // Clip views only hold; they are not met themselves.
        EXPECT_FALSE(children.contains(scroll.contentClipView()));
        EXPECT_FALSE(children.contains(scroll.columnHeaderClipView()));
    }
    // Closed only after the inner scope has destroyed the scroll view, which was showing this
    // sheet.
    sheet->close();
}
