#pragma once

// What the shared-formula tests compare: a sheet's cells as shown and held, and one change
// applied alike to a workbook read from a file and to the one whose formulas are each cell's
// own.

#include "TSCell.h"
#include "TSSheet.h"
#include "UndoManager.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>

namespace formatstest {

// What every cell of the first `rows` rows and `columns` columns shows and holds, row by row.
inline QStringList cellsSnapshot(TSSheet* sheet, int rows, int columns)
{
    QStringList cells;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            TSCell* cell = sheet->cellAtColumnIndex(c, r);
            cells << (cell ? cell->content() + u'|' + cell->stringValue() : QStringLiteral("-"));
        }
    return cells;
}

// Applies `change` as one undo group to the sheet read and to its own-formula twin: both show
// the same, and undo brings each back to `expected`.
inline void changeBothAndUndo(TSSheet* read, UndoManager& readUndo, TSSheet* own, UndoManager& ownUndo,
                              const std::function<void(TSSheet*)>& change,
                              const std::function<QStringList(TSSheet*)>& snapshot, const QStringList& expected)
{
    for (auto [sheet, manager] : {std::pair{own, &ownUndo}, std::pair{read, &readUndo}}) {
        manager->beginUndoGrouping();
        change(sheet);
        manager->endUndoGrouping();
    }
    EXPECT_EQ(snapshot(read), snapshot(own));
    readUndo.undo();
    ownUndo.undo();
    EXPECT_EQ(snapshot(read), expected);
    EXPECT_EQ(snapshot(own), expected);
}

} // namespace formatstest
