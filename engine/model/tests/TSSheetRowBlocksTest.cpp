// Rows inserted or removed as one block leave what inserting or removing them one at a time
// leaves, tell of the block once and come back in one undo step.

#include "NotificationRecorder.h"
#include "TSCell.h"
#include "TSColumn.h"
#include "TSDocument.h"
#include "TSMergedCell.h"
#include "TSNotifications.h"
#include "TSNumberFormatter.h"
#include "TSRow.h"
#include "TSSheet.h"
#include "TSStyle.h"
#include "UndoManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {

constexpr int Rows = 30;

// A workbook of one sheet with its undo stack.
struct OneSheet {
    UndoManager undo;
    Ref<TSDocument> document = makeRef<TSDocument>();
    Ref<TSSheet> sheet = makeRef<TSSheet>(QStringLiteral("Sheet1"));

    OneSheet() { document->setUndoManager(&undo); }
    ~OneSheet()
    {
        sheet->close();
        document->close();
    }

    // Every position's formula text, shown value and comment in the first five columns.
    QStringList contents() const
    {
        QStringList out;
        for (int r = 0; r < sheet->rows().size(); ++r)
            for (int c = 0; c < 5; ++c)
                out << QStringLiteral("%1%2 %3|%4|%5")
                           .arg(TSColumn::stringForIndex(c), TSRow::stringForIndex(r), sheet->cellContentAtColumnIndex(c, r),
                                sheet->cellStringValueAtColumnIndex(c, r), sheet->cellCommentAtColumnIndex(c, r));
        return out;
    }
};

// A sheet of numbers in A and formulas over them: a row's own cells, rows below, running
// totals, and ranges that lie inside, across and at the edge of the rows a test moves.
struct Book : OneSheet {
    Book()
    {
        sheet->setMaxRows(2 * Rows);
        sheet->setDocument(document.get());
        document->addSheet(sheet.get());
        undo.disableUndoRegistration();
        for (int r = 0; r < Rows; ++r) {
            const QString row = QString::number(r + 1);
            sheet->setCellContent(QString::number(r * 3 + 1), 0, r);
            sheet->setCellContent(QStringLiteral("=A%1*2").arg(row), 1, r);
            sheet->setCellContent(QStringLiteral("=SUM(A$1:A%1)").arg(row), 2, r);
            if (r + 4 < Rows)
                sheet->setCellContent(QStringLiteral("=A%1+B%2").arg(r + 5).arg(row), 3, r);
        }
        sheet->setCellContent(QStringLiteral("=SUM(A6:A9)"), 4, 0);   // inside the block
        sheet->setCellContent(QStringLiteral("=SUM(A3:A20)"), 4, 1);  // across it
        sheet->setCellContent(QStringLiteral("=SUM(A8:A15)"), 4, 2);  // first corner in it
        sheet->setCellContent(QStringLiteral("=SUM(A2:A9)"), 4, 3);   // last corner in it
        sheet->setCellContent(QStringLiteral("=SUM(A5:A6)"), 4, 4);   // its first rows
        sheet->setCellContent(QStringLiteral("=COUNT(A12:A30)"), 4, Rows - 1);
        undo.enableUndoRegistration();
        undo.removeAllActions();
    }

};

struct Case {
    const char* name;
    std::function<void(TSSheet*)> block;
    std::function<void(TSSheet*)> oneByOne;
};

} // namespace

TEST(RowBlocks, LeaveWhatOneRowAtATimeLeavesAndUndoInOneStep)
{
    const Case cases[] = {
        {"insert 6 at row 6", [](TSSheet* s) { s->insertRowsAtIndex(5, 6); },
         [](TSSheet* s) {
             for (int r = 5; r < 11; ++r)
                 s->insertRowAtIndex(r);
         }},
        {"insert 3 at the top", [](TSSheet* s) { s->insertRowsAtIndex(0, 3); },
         [](TSSheet* s) {
             for (int r = 0; r < 3; ++r)
                 s->insertRowAtIndex(r);
         }},
        {"remove rows 6 to 11", [](TSSheet* s) { s->removeRowsAtIndex(5, 6); },
         [](TSSheet* s) {
             for (int r = 10; r >= 5; --r)
                 s->removeRowAtIndex(r);
         }},
        {"remove the first 2", [](TSSheet* s) { s->removeRowsAtIndex(0, 2); },
         [](TSSheet* s) {
             for (int r = 1; r >= 0; --r)
                 s->removeRowAtIndex(r);
         }},
        {"remove past the end", [](TSSheet* s) { s->removeRowsAtIndex(Rows - 3, 10); },
         [](TSSheet* s) {
             for (int r = Rows + 6; r >= Rows - 3; --r)
                 s->removeRowAtIndex(r);
         }},
        {"remove from before the first row", [](TSSheet* s) { s->removeRowsAtIndex(-1, 3); },
         [](TSSheet* s) {
             for (int r = 1; r >= 0; --r)
                 s->removeRowAtIndex(r);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Book block;
        Book single;
        const QStringList before = block.contents();
        ASSERT_EQ(before, single.contents());

        NotificationRecorder recorder;
        c.block(block.sheet.get());
        int told = 0;
        for (const Notification& n : recorder.notifications)
            told += n.name == TSNotification::DidAddRow || n.name == TSNotification::WillRemoveRow;
        EXPECT_LE(told, 1);
        block.undo.endEventGroup();
        c.oneByOne(single.sheet.get());
        single.undo.endEventGroup();
        EXPECT_EQ(block.contents(), single.contents());
        EXPECT_EQ(block.sheet->maxRows(), single.sheet->maxRows());

        block.undo.undo();
        EXPECT_EQ(block.contents(), before);
        EXPECT_EQ(block.sheet->maxRows(), 2 * Rows);
        EXPECT_FALSE(block.undo.canUndo());
        block.undo.redo();
        EXPECT_EQ(block.contents(), single.contents());
    }
}

namespace {

// A workbook whose sheet is filled the same way for the same seed: numbers, cell references,
// ranges, ROW() and merged blocks, on a sheet that grows with its rows or one of fixed size.
struct Twin {
    UndoManager undo;
    Ref<TSDocument> document = makeRef<TSDocument>();
    Ref<TSSheet> sheet = makeRef<TSSheet>(QStringLiteral("Sheet1"));

    Twin(unsigned seed, bool dynamic)
    {
        document->setUndoManager(&undo);
        sheet->setDocument(document.get());
        sheet->setDynamicSize(dynamic);
        sheet->setMaxRows(29);
        std::mt19937 random(seed);
        auto pick = [&random](int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); };
        auto name = [](int c, int r) { return TSColumn::stringForIndex(c) + TSRow::stringForIndex(r); };
        for (int i = 0; i < 60; ++i) {
            const int c = pick(0, 3), r = pick(0, 24);
            switch (pick(0, 3)) {
            case 0:
                sheet->setCellContent(QString::number(pick(1, 9)), c, r);
                break;
            case 1:
                sheet->setCellContent(QStringLiteral("=%1*2").arg(name(pick(0, 3), pick(0, 24))), 4, r);
                break;
            case 2: {
                const int a = pick(0, 24), b = pick(0, 24);
                sheet->setCellContent(QStringLiteral("=SUM(%1:%2)").arg(name(0, std::min(a, b)), name(3, std::max(a, b))), 5, r);
                break;
            }
            default:
                sheet->setCellContent(QStringLiteral("=ROW()+%1").arg(name(0, pick(0, 24))), 6, r);
                break;
            }
        }
        for (int r = pick(0, 3); r < 24; r += pick(3, 6))
            sheet->mergeCellsFrom({7, r}, {8, r + pick(0, 2)}, {7, r});
        undo.removeAllActions();
    }
    ~Twin()
    {
        sheet->close();
        document->close();
    }

    // Every position's formula and value, the merged blocks and the limit.
    QStringList state() const
    {
        QStringList lines{QStringLiteral("maxRows %1").arg(sheet->maxRows())};
        for (int r = 0; r <= sheet->maxRows() + 5; ++r)
            for (int c = 0; c < 9; ++c) {
                const TSCell* cell = sheet->cellAtColumnIndex(c, r);
                if (!cell)
                    continue;
                QString line = QStringLiteral("%1%2 %3 = %4").arg(TSColumn::stringForIndex(c), TSRow::stringForIndex(r),
                                                                  cell->content(), cell->stringValue());
                if (cell->isMergedCell()) {
                    const auto* block = static_cast<const TSMergedCell*>(cell);
                    line += QStringLiteral(" [%1:%2]")
                                .arg(block->fromRow() ? block->fromRow()->index() : -9)
                                .arg(block->toRow() ? block->toRow()->index() : -9);
                }
                lines << line;
            }
        return lines;
    }
};

} // namespace

// Merged blocks, ROW() and a sheet of fixed size, for blocks at the top, inside, at the end
// and past it.
TEST(RowBlocks, LeaveMergedBlocksAndFixedSheetsAsOneRowAtATime)
{
    struct Case {
        bool insert;
        int index;
        int count;
    };
    const Case cases[] = {{false, 0, 3}, {false, 4, 6}, {false, 20, 8}, {false, -1, 5}, {true, 0, 4},
                          {true, 3, 7},  {true, 22, 5}, {true, 24, 8},  {true, 28, 6}, {false, 9, 21}};
    for (bool dynamic : {true, false}) {
        for (unsigned seed : {3u, 11u, 40u}) {
            for (const Case& c : cases) {
                SCOPED_TRACE(testing::Message() << (c.insert ? "insert " : "remove ") << c.count << " at " << c.index
                                                << (dynamic ? " dynamic" : " fixed") << " seed " << seed);
                Twin atOnce(seed, dynamic), oneByOne(seed, dynamic);
                const QStringList before = atOnce.state();
                ASSERT_EQ(before, oneByOne.state());
                if (c.insert) {
                    atOnce.sheet->insertRowsAtIndex(c.index, c.count);
                    for (int r = c.index; r < c.index + c.count; ++r)
                        if (r <= oneByOne.sheet->maxRows())
                            oneByOne.sheet->insertRowAtIndex(r);
                } else {
                    atOnce.sheet->removeRowsAtIndex(c.index, c.count);
                    for (int r = c.index + c.count - 1; r >= std::max(c.index, 0); --r)
                        oneByOne.sheet->removeRowAtIndex(r);
                }
                atOnce.undo.endEventGroup();
                oneByOne.undo.endEventGroup();
                const QStringList after = oneByOne.state();
                EXPECT_EQ(atOnce.state(), after);
                // Rows past the cells of a fixed sheet change nothing that shows.
                if (dynamic || c.index < 25)
                    EXPECT_NE(after, before);
                atOnce.undo.undo();
                EXPECT_EQ(atOnce.state(), before);
                atOnce.undo.redo();
                EXPECT_EQ(atOnce.state(), after);
            }
        }
    }
}

namespace {

// Formulas that read rows below and above their own, a loaded cycle and what reads it,
// comments and a number format: undo puts back what the block held, whatever order its cells
// come back in.
struct Kept : OneSheet {
    static constexpr int Rows = 24;

    Kept()
    {
        sheet->setDocument(document.get());
        document->addSheet(sheet.get());
        undo.disableUndoRegistration();
        const Ref<TSStyle> twoPlaces = sheet->defaultStyle()->convertStyleToFormat(TSNumberFormatter::formatterWithDecimals(2).get());
        for (int r = 0; r < Rows; ++r) {
            const QString row = QString::number(r + 1);
            sheet->setCellContent(QString::number(r * 7 % 11), 0, r);
            // Down a chain to the last row, and up one from the first.
            sheet->setCellContent(r + 1 < Rows ? QStringLiteral("=B%1+A%2").arg(r + 2).arg(row) : QStringLiteral("=A%1").arg(row), 1, r);
            sheet->setCellContent(r ? QStringLiteral("=C%1+B%2").arg(r).arg(row) : QStringLiteral("=B1"), 2, r);
            if (r % 3 == 0) {
                sheet->setCellComment(QStringLiteral("note %1").arg(r), 0, r);
                sheet->setStyle(twoPlaces.get(), 2, r, false);
            }
        }
        sheet->setCellContent(QStringLiteral("=SUM(C5:C12)"), 3, 0);
        sheet->setCellContent(QStringLiteral("=E9*2"), 3, 1);
        // A cycle, as a file may hold one: the second formula is kept though it is refused.
        sheet->setCellContent(QStringLiteral("=E10+1"), 4, 8);
        EXPECT_ANY_THROW(sheet->setCellContent(QStringLiteral("=E9+1"), 4, 9));
        sheet->recalculate();
        undo.enableUndoRegistration();
        undo.removeAllActions();
    }
};

} // namespace

TEST(RowBlocks, UndoPutsBackFormulasCommentsAndFormatsOfTheRemovedRows)
{
    struct Case {
        int index;
        int count;
    };
    // Inside, with the cycle, at the top, to the end.
    const Case cases[] = {{4, 3}, {6, 8}, {0, 5}, {15, 9}, {1, 22}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "remove " << c.count << " at " << c.index);
        Kept block, single;
        const QStringList before = block.contents();
        ASSERT_EQ(before, single.contents());
        block.sheet->removeRowsAtIndex(c.index, c.count);
        block.undo.endEventGroup();
        for (int r = c.index + c.count - 1; r >= c.index; --r)
            single.sheet->removeRowAtIndex(r);
        single.undo.endEventGroup();
        const QStringList after = single.contents();
        EXPECT_EQ(block.contents(), after);
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round ? "after redo" : "first undo");
            EXPECT_NO_THROW(block.undo.undo());
            EXPECT_EQ(block.contents(), before);
            EXPECT_NO_THROW(block.undo.redo());
            EXPECT_EQ(block.contents(), after);
        }
    }
}
