// Random sequences of edits, insertions, removals, moves and undo on a sheet with cell and
// range references: after every step each formula must show what evaluating every formula
// again until nothing changes gives. Blocks of rows go in and out among the single ones.

#include "SheetTestFixture.h"
#include "TSColumn.h"
#include "TSExprRangeReference.h"
#include "TSRow.h"

#include <random>

namespace {

struct RandomEdits : CellSheetFixture {
    std::mt19937 random;
    int pick(int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); }
    QString name(int c, int r) const { return TSColumn::stringForIndex(c) + TSRow::stringForIndex(r); }

    std::vector<TSCell*> formulaCells() const
    {
        std::vector<TSCell*> cells;
        for (const Ref<TSRow>& row : sheet->rows()) {
            if (!row)
                continue;
            for (const Ref<TSCell>& cell : row->cells())
                if (cell->expression() && cell->expression()->containsReference())
                    cells.push_back(cell.get());
        }
        return cells;
    }

    // Every formula evaluated again, in any order, until no text changes.
    void expectSettled(const QString& step)
    {
        const std::vector<TSCell*> cells = formulaCells();
        std::vector<QString> shown;
        for (TSCell* cell : cells)
            shown.push_back(cell->stringValue());
        bool changed = true;
        int passes = 0;
        while (changed && passes++ <= int(cells.size()) + 1) {
            changed = false;
            for (TSCell* cell : cells) {
                const QString before = cell->stringValue();
                cell->executeExpression();
                changed = changed || cell->stringValue() != before;
            }
        }
        ASSERT_FALSE(changed) << "no fixed point after " << step.toStdString();
        for (std::size_t i = 0; i < cells.size(); ++i)
            ASSERT_EQ(shown[i], cells[i]->stringValue())
                << "cell " << name(cells[i]->column()->index(), cells[i]->row()->index()).toStdString() << " "
                << cells[i]->content().toStdString() << " after " << step.toStdString();
    }

    // Formulas with ranges stand right of the columns their ranges cover, so that moving
    // rows never puts one inside its own range.
    QString step()
    {
        const int kind = pick(0, 109);
        if (kind >= 100) {
            const int r = pick(0, 12), count = pick(2, 4);
            if (kind < 105) {
                sheet->insertRowsAtIndex(r, count);
                return QStringLiteral("insert %1 rows at %2").arg(count).arg(r + 1);
            }
            sheet->removeRowsAtIndex(r, count);
            return QStringLiteral("remove %1 rows from %2").arg(count).arg(r + 1);
        }
        if (kind < 30) {
            const int c = pick(0, 6), r = pick(0, 13);
            number(c, r, pick(-5, 20));
            return QStringLiteral("number at %1").arg(name(c, r));
        }
        if (kind < 48) {
            const int c = pick(0, 6), r = pick(0, 13);
            const QString text = QStringLiteral("=%1+%2*2").arg(name(pick(0, 6), pick(0, 13)), name(pick(0, 6), pick(0, 13)));
            try {
                sheet->setCellContent(text, c, r);
            } catch (const Exception&) {
                endEvent();
                undo.undo(); // a cycle: taken back, as the program does
            }
            return QStringLiteral("%1 at %2").arg(text, name(c, r));
        }
        if (kind < 62) {
            const int c = pick(4, 6), r = pick(0, 13);
            const int c1 = pick(0, 3), c2 = pick(0, 3), r1 = pick(0, 13), r2 = pick(0, 13);
            Ref<TSExprRangeReference> range =
                makeRef<TSExprRangeReference>(sheet.get(), c1, false, r1, false, c2, false, r2, false);
            auto formula = makeRef<TestRangeSum>(range.get(), pick(0, 1) ? TestRangeSum::Sum : TestRangeSum::Count);
            try {
                sheet->setCellExpression(formula.get(), c, r, false);
            } catch (const Exception&) {
                endEvent();
                undo.undo();
            }
            return QStringLiteral("%1 at %2").arg(formula->descriptionWithLocale({}), name(c, r));
        }
        if (kind < 68) {
            const int c = pick(0, 6), r = pick(0, 13);
            if (pick(0, 1))
                sheet->setCellExpression(nullptr, c, r, false);
            else if (cell(c, r))
                sheet->removeCellAtColumnIndex(c, r);
            return QStringLiteral("clear %1").arg(name(c, r));
        }
        if (kind < 74) {
            const int r = pick(0, 13);
            sheet->insertRowAtIndex(r);
            return QStringLiteral("insert row %1").arg(r + 1);
        }
        if (kind < 80) {
            const int r = pick(0, 13);
            sheet->removeRowAtIndex(r);
            return QStringLiteral("remove row %1").arg(r + 1);
        }
        if (kind < 84) {
            const int c = pick(0, 3);
            sheet->insertColumnAtIndex(c);
            return QStringLiteral("insert column %1").arg(TSColumn::stringForIndex(c));
        }
        if (kind < 88) {
            const int c = pick(0, 6);
            sheet->removeColumnAtIndex(c);
            return QStringLiteral("remove column %1").arg(TSColumn::stringForIndex(c));
        }
        if (kind < 93) {
            const int from = pick(0, 13), to = pick(0, 13);
            sheet->moveRowFromIndex(from, to);
            return QStringLiteral("move row %1 to %2").arg(from + 1).arg(to + 1);
        }
        if (kind < 98) {
            if (undo.canUndo())
                undo.undo();
            return QStringLiteral("undo");
        }
        if (undo.canRedo())
            undo.redo();
        return QStringLiteral("redo");
    }
};

} // namespace

TEST_F(RandomEdits, FormulasMatchAFullEvaluation)
{
    for (unsigned seed : {1u, 7u, 2024u}) {
        SCOPED_TRACE(seed);
        random.seed(seed);
        sheet->removeAllCells();
        undo.removeAllActions();
        QStringList steps;
        for (int i = 0; i < 160; ++i) {
            steps << step();
            endEvent();
            expectSettled(QStringLiteral("%1 (step %2 of seed %3; before: %4)")
                              .arg(steps.last())
                              .arg(i)
                              .arg(seed)
                              .arg(steps.mid(std::max<qsizetype>(0, steps.size() - 6)).join(QStringLiteral("; "))));
            if (HasFatalFailure())
                return;
        }
    }
}
