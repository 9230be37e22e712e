#include "TSCell.h"
#include "TSDocument.h"
#include "TSFormulaGroup.h"
#include "TSFormulaGroups.h"
#include "TSSheet.h"
#include "UndoManager.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <functional>
#include <memory>

// A column of formulas that differ only in where their relative references lie is read as one
// shared formula: each cell prints, evaluates, recalculates, edits, moves and undoes as the
// cell's own formula would.
namespace {

constexpr int Rows = 40;

// Column A numbers; B =A<r>+1; C a running total =C<r-1>+A<r> below its first =A1; D a fixed
// reference =$A$1*B<r>; E a formula that breaks the run halfway.
void fill(TSSheet* sheet)
{
    for (int r = 0; r < Rows; ++r) {
        const int n = r + 1;
        sheet->setCellContent(QString::number(n), 0, r);
        sheet->setCellContent(QStringLiteral("=A%1+1").arg(n), 1, r);
        sheet->setCellContent(r == 0 ? QStringLiteral("=A1") : QStringLiteral("=C%1+A%2").arg(n - 1).arg(n), 2, r);
        sheet->setCellContent(QStringLiteral("=$A$1*B%1").arg(n), 3, r);
        sheet->setCellContent(r == Rows / 2 ? QStringLiteral("=A%1*2").arg(n) : QStringLiteral("=(-A%1+2)").arg(n), 4, r);
    }
}

struct Reader {
    const char* name;
    QString file;
};

// What every cell of the sheet shows and holds, row by row.
QStringList snapshot(TSSheet* sheet)
{
    QStringList cells;
    for (int r = 0; r < Rows + 2; ++r)
        for (int c = 0; c < 5; ++c) {
            TSCell* cell = sheet->cellAtColumnIndex(c, r);
            cells << (cell ? cell->content() + u'|' + cell->stringValue() : QStringLiteral("-"));
        }
    return cells;
}

class FormulaGroups : public ::testing::Test {
protected:
    void SetUp() override
    {
        plain = makeRef<TSDocument>();
        auto sheet = makeRef<TSSheet>(QStringLiteral("Data"));
        plain->addSheet(sheet.get());
        fill(sheet.get());
        expected = snapshot(sheet.get());
        path = folder.filePath(QStringLiteral("Groups.plenar"));
        ASSERT_TRUE(plain->writeToPath(path, QString(), false, nullptr));
        plain->setUndoManager(&plainUndo);
        reopen();
    }
    // The workbook read afresh, its groups whole.
    void reopen()
    {
        if (read)
            read->close();
        read = nullptr;
        undo = std::make_unique<UndoManager>();
        read = TSDocument::documentAtPath(path, QString(), nullptr);
        ASSERT_TRUE(read);
        read->setUndoManager(undo.get());
        sheet_ = read->sheetAtIndex(0);
        ASSERT_NE(sheet_->cellAtColumnIndex(1, 5)->formulaGroup(), nullptr);
    }
    void TearDown() override
    {
        if (read)
            read->close();
        plain->close();
    }
    // Applies `change` as one undo group to the workbook read and to the one it was saved
    // from, whose formulas are each cell's own: both show the same, and undo brings back what
    // was read.
    void changeAndUndo(const std::function<void(TSSheet*)>& change)
    {
        TSSheet* own = plain->sheetAtIndex(0);
        for (auto [sheet, manager] : {std::pair{own, &plainUndo}, std::pair{sheet_, undo.get()}}) {
            manager->beginUndoGrouping();
            change(sheet);
            manager->endUndoGrouping();
        }
        EXPECT_EQ(snapshot(sheet_), snapshot(own));
        undo->undo();
        plainUndo.undo();
        EXPECT_EQ(snapshot(sheet_), expected);
        EXPECT_EQ(snapshot(own), expected);
    }

    QTemporaryDir folder;
    QString path;
    QStringList expected;
    std::unique_ptr<UndoManager> undo;
    UndoManager plainUndo;
    Ref<TSDocument> plain;
    Ref<TSDocument> read;
    TSSheet* sheet_ = nullptr;
};

TEST_F(FormulaGroups, ARunOfOneShapeSharesOneFormulaAndReadsAsItsOwn)
{
    EXPECT_EQ(snapshot(sheet_), expected);
    // The relative, the running and the fixed columns share; the broken run shares on each side.
    for (int c : {1, 2, 3, 4}) {
        const TSFormulaGroup* group = sheet_->cellAtColumnIndex(c, 5)->formulaGroup();
        ASSERT_NE(group, nullptr) << c;
        EXPECT_EQ(sheet_->cellAtColumnIndex(c, 1)->formulaGroup(), group) << c;
    }
    for (int c : {1, 2, 3})
        EXPECT_EQ(sheet_->cellAtColumnIndex(c, Rows - 1)->formulaGroup(), sheet_->cellAtColumnIndex(c, 5)->formulaGroup()) << c;
    EXPECT_EQ(sheet_->cellAtColumnIndex(2, 0)->formulaGroup(), nullptr);
    EXPECT_EQ(sheet_->cellAtColumnIndex(4, Rows / 2)->formulaGroup(), nullptr);
    ASSERT_NE(sheet_->cellAtColumnIndex(4, Rows - 1)->formulaGroup(), nullptr);
    EXPECT_NE(sheet_->cellAtColumnIndex(4, 0)->formulaGroup(), sheet_->cellAtColumnIndex(4, Rows - 1)->formulaGroup());
}

// Every change is made to the workbook read and to its source alike.
TEST_F(FormulaGroups, ChangesRecalculateMoveAndUndoAsTheCellsOwnFormulas)
{
    const std::vector<std::pair<const char*, std::function<void(TSSheet*)>>> changes{
        {"a value read by one member and by the running total", [](TSSheet* s) { s->setCellContent(QStringLiteral("100"), 0, 9); }},
        {"the value every fixed reference reads", [](TSSheet* s) { s->setCellContent(QStringLiteral("3"), 0, 0); }},
        {"a value emptied", [](TSSheet* s) { s->removeCellAtColumnIndex(0, 3); }},
        {"a text where a number was", [](TSSheet* s) { s->setCellContent(QStringLiteral("x"), 0, 7); }},
        {"a member edited, then what the others read",
         [](TSSheet* s) {
             s->setCellContent(QStringLiteral("=A1*10"), 1, 5);
             s->setCellContent(QStringLiteral("7"), 0, 6);
             s->setCellContent(QStringLiteral("8"), 0, 5);
         }},
        {"a member of the running total emptied", [](TSSheet* s) { s->removeCellAtColumnIndex(2, 10); }},
        {"rows put in", [](TSSheet* s) {
             s->insertRowsAtIndex(3, 2);
             s->setCellContent(QStringLiteral("50"), 0, 7);
         }},
        {"rows taken out", [](TSSheet* s) { s->removeRowsAtIndex(2, 3); }},
        {"the first row taken out", [](TSSheet* s) { s->removeRowsAtIndex(0, 1); }},
        {"a whole recalculation", [](TSSheet* s) { s->recalculate(nullptr); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        reopen();
        changeAndUndo(change);
    }
}

TEST_F(FormulaGroups, TheWorkbookSavedAgainReadsTheSame)
{
    const QString again = folder.filePath(QStringLiteral("Again.plenar"));
    ASSERT_TRUE(read->writeToPath(again, QString(), false, nullptr));
    Ref<TSDocument> second = TSDocument::documentAtPath(again, QString(), nullptr);
    ASSERT_TRUE(second);
    EXPECT_EQ(snapshot(second->sheetAtIndex(0)), expected);
    second->close();
}

} // namespace
