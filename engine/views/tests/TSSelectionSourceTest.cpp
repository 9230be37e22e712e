// A selection read as a sheet of its own: a window whose cell (0, 0) is its origin.

#include "TSCell.h"
#include "TSNormalLayout.h"
#include "TSRange.h"
#include "TSSelection.h"
#include "TSSheet.h"

#include <gtest/gtest.h>

namespace {

// Gives each test a sheet and a selection over part of it, B3:D5 at first, and reads the selection
// through the data source interface. Expected values come from subtracting the origin, column 1
// and row 2, from sheet indexes.
struct SelectionSource : ::testing::Test {
    Ref<TSSheet> sheet = makeRef<TSSheet>(QStringLiteral("Sheet1"));
    Ref<TSSelection> selection = makeRef<TSSelection>(sheet.get());
    // Bound to the selection object itself, so it must be declared after it, and a later range
    // change shows through it at once.
    TSViewDataSource& window = *selection;

    SelectionSource()
    {
        sheet->setCellContent(QStringLiteral("B3"), 1, 2);
        // One row of another height, sheet row 3 and window row 1, makes a height read without the
        // origin's offset show up.
        sheet->setRowHeight(20, 3);
        selection->setRangeFromColumnIndex(1, 2, 3, 4); // B3:D5
    }
    ~SelectionSource() override
    {
        selection = nullptr;
        sheet->close();
    }
};

} // namespace

TEST_F(SelectionSource, IndexesCountFromTheOrigin)
{
    EXPECT_EQ(window.cellAtColumnIndex(0, 0), sheet->cellAtColumnIndex(1, 2));
    EXPECT_EQ(window.maxColumns(), 2);
    // Last indexes, not counts: three rows give 2.
    EXPECT_EQ(window.maxRows(), 2);
    EXPECT_EQ(window.heightFromRowIndex(0, 2), 15.0f + 20.0f + 15.0f);
    EXPECT_EQ(window.rowHeightAtIndex(1), 20.0f);
    EXPECT_EQ(window.usedColumnsRows(), (_TSPoint{2, 2}));
    EXPECT_EQ(window.viewSheet(), sheet.get());
    EXPECT_EQ(window.name(), QStringLiteral("Sheet1"));

    // Steps stay inside the window.
    EXPECT_EQ(window.indexForNextVisibleRow(2), 2);
    EXPECT_EQ(window.indexForNextVisibleRow(0), 1);
    EXPECT_EQ(window.indexForPreviousVisibleColumn(0), 0);
    // A width beyond all three columns ends at the last one.
    EXPECT_EQ(window.columnForWidth(1000.0f, 0, true, false), 2);

    // The geometry reads a window like a sheet.
    TSNormalLayout layout;
    layout.setDataSource(&window);
    // Rows 0 and 1 lie above: 15 + 20.
    EXPECT_EQ(layout.yPointForRow(2), 35.0f);
    EXPECT_EQ(layout.rowAtPoint({0.0f, 16.0f}, true), 1);

    // Whole rows start at column A.
    selection->setRangeFromColumnIndex(-1, 3, sheet->maxColumns(), 5);
    EXPECT_EQ(window.columnWidthAtIndex(0), sheet->columnWidthAtIndex(0));
    // Window row 0 is now sheet row 3, the 20-point one.
    EXPECT_EQ(window.rowHeightAtIndex(0), 20.0f);
    EXPECT_EQ(window.maxColumns(), sheet->maxColumns());
}

TEST_F(SelectionSource, PrintRangeInWindowCoordinates)
{
    EXPECT_EQ(window.printRange(), nullptr);
    sheet->setPrintRangeFromPoint({1, 2}, {5, 9}); // B3:F10
    const TSPrintRange* range = window.printRange();
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(range->from(), (_TSPoint{0, 0}));
    // Only the origin is subtracted: (5, 9) less (1, 2) is (4, 7), past the window's last cell (2,
    // 2), so the range is not cut to the window.
    EXPECT_EQ(range->to(), (_TSPoint{4, 7}));
}

TEST_F(SelectionSource, UnlockedCellWalkWrapsInsideTheWindow)
{
    // No unlocked cell: the start comes back.
    EXPECT_EQ(window.nextUnlockedCell({2, 2}), (_TSPoint{2, 2}));
    EXPECT_EQ(window.previousUnlockedCell({1, 1}), (_TSPoint{1, 1}));
    sheet->setCellLocked(false, 1, 2); // window (0, 0)
    EXPECT_EQ(window.nextUnlockedCell({2, 2}), (_TSPoint{0, 0}));
    EXPECT_EQ(window.previousUnlockedCell({1, 0}), (_TSPoint{0, 0}));
    sheet->setCellContent(QStringLiteral("x"), 3, 3);
    sheet->setCellLocked(false, 3, 3); // window (2, 1)
    EXPECT_EQ(window.nextUnlockedCell({0, 0}), (_TSPoint{2, 1}));
    // Going back from the first cell wraps to the window's end and meets (2, 1) first.
    EXPECT_EQ(window.previousUnlockedCell({0, 0}), (_TSPoint{2, 1}));
    // A start outside the window ends too.
    EXPECT_EQ(window.nextUnlockedCell({7, 7}), (_TSPoint{0, 0}));
}
