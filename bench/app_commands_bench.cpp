// Everyday commands over a whole table, run through the document's command path with the
// document window shown (offscreen): its edit view, headers, formula bar and inspector
// context follow every change, as at the real window. Each command is timed up to the end of
// the event loop turn that repaints; its undo is not (but for the undo benchmark). The table
// has 10 columns of numbers, texts, two formula columns and a running total, at 10,000 and
// 100,000 rows, so that a path quadratic in the rows shows as a ratio above 10.

#include "AppController.h"
#include "PLAutofilterCommands.h"
#include "PLCommandRegistry.h"
#include "PLDeleteFillCommands.h"
#include "PLDocument.h"
#include "PLDocumentRegistry.h"
#include "PLDocumentWindow.h"
#include "PLEditView.h"
#include "PLFindCommands.h"
#include "QtBenchMain.h"
#include "TSDocument.h"
#include "TSSelection.h"
#include "TSSheet.h"
#include "TSSortDescriptor.h"
#include "UndoManager.h"
#include "UserDefaults.h"

#include <QCoreApplication>
#include <map>
#include <optional>

namespace {

constexpr int Columns = 10;

// A header row, then `rows` rows: A a number, B a text of 97 kinds, C a number, D a text of
// its own, E a fraction, F =A*2+C, G a text, H a number, I =E+1, J the running total of A.
void fillTable(TSSheet* sheet, int rows)
{
    const char* headers[Columns] = {"Number", "Kind", "Score", "Name", "Share", "Formula", "Group", "Count", "Plus", "Total"};
    for (int c = 0; c < Columns; ++c)
        sheet->setCellContent(QString::fromLatin1(headers[c]), c, 0);
    for (int r = 1; r <= rows; ++r) {
        const QString n = QString::number(r + 1);
        sheet->setCellContent(QString::number(r), 0, r);
        sheet->setCellContent(QStringLiteral("kind %1").arg(r % 97), 1, r);
        sheet->setCellContent(QString::number((r * 7919) % 1000), 2, r);
        sheet->setCellContent(QStringLiteral("name %1").arg(r), 3, r);
        sheet->setCellContent(QString::number(r / 3.0), 4, r);
        sheet->setCellContent(QStringLiteral("=A%1*2+C%1").arg(n), 5, r);
        sheet->setCellContent(QStringLiteral("group %1").arg(r % 13), 6, r);
        sheet->setCellContent(QString::number(r % 101), 7, r);
        sheet->setCellContent(QStringLiteral("=E%1+1").arg(n), 8, r);
        sheet->setCellContent(r == 1 ? QStringLiteral("=A2") : QStringLiteral("=J%1+A%2").arg(r).arg(n), 9, r);
    }
}

// One shown document per table size, kept for the whole run: every benchmark puts the table
// back as it found it (through undo).
struct Table {
    PLDocument* document = nullptr;
    TSSheet* sheet = nullptr;
    int rows = 0;
};

void settle(PLDocument* document)
{
    document->noteEventEnded();
    // The deferred work of the turn (layout, formula bar, inspectors), then the repaint.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

Table& table(int rows)
{
    static std::map<int, Table> made;
    Table& t = made[rows];
    if (t.document)
        return t;
    AppController::initialize();
    UserDefaults::standard().setValue(QStringLiteral("Sheets"), 1);
    t.document = PLDocumentRegistry::shared().newDocument();
    t.document->mainWindow()->resize(1100, 800);
    t.document->mainWindow()->show();
    QCoreApplication::processEvents();
    t.sheet = t.document->document()->sheetAtIndex(0);
    // Room below the table, so that inserted rows push nothing out.
    t.sheet->setMaxRows(rows + 1000);
    fillTable(t.sheet, rows);
    t.rows = rows;
    t.document->undoManager()->removeAllActions();
    t.document->noteEventEnded();
    t.document->updateChangeCountCleared();
    settle(t.document);
    return t;
}

PLEditView* view(const Table& t)
{
    return t.document->editView();
}

void select(const Table& t, _TSPoint from, _TSPoint to)
{
    view(t)->setSelectionFrom(from, to);
    settle(t.document);
}

void undo(const Table& t)
{
    t.document->undo();
    settle(t.document);
}

void run(const Table& t, const char* command)
{
    const PLCommandRegistry::Command* found = PLCommandRegistry::shared().find(QString::fromLatin1(command));
    if (found && found->run)
        t.document->perform([&] { found->run(t.document); });
    settle(t.document);
}

// The table must be back whole after each benchmark.
void check(benchmark::State& state, const Table& t)
{
    const QString last = t.sheet->cellStringValueAtColumnIndex(0, t.rows);
    if (last != QString::number(t.rows))
        state.SkipWithError("the table did not come back whole");
    state.counters["rows"] = t.rows;
}

// Select All, then the Delete key; and the undo of that.
void BM_SelectAllDelete(benchmark::State& state)
{
    Table& t = table(int(state.range(0)));
    for (auto _ : state) {
        t.document->selectAllCells();
        t.document->deleteForward();
        settle(t.document);
        state.PauseTiming();
        undo(t);
        state.ResumeTiming();
    }
    check(state, t);
}
BENCHMARK(BM_SelectAllDelete)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_UndoSelectAllDelete(benchmark::State& state)
{
    Table& t = table(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        t.document->selectAllCells();
        t.document->deleteForward();
        settle(t.document);
        state.ResumeTiming();
        undo(t);
    }
    check(state, t);
}
BENCHMARK(BM_UndoSelectAllDelete)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);

// =A2*2 typed into an empty column's first row, then Fill Down over the table's rows.
void BM_FillDown(benchmark::State& state)
{
    Table& t = table(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        t.sheet->setCellContent(QStringLiteral("=A2*2"), 11, 1);
        select(t, {11, 1}, {11, t.rows});
        state.ResumeTiming();
        run(t, "fillDown");
        state.PauseTiming();
        undo(t);
        t.sheet->setCellContent(QString(), 11, 1);
        state.ResumeTiming();
    }
    check(state, t);
}
BENCHMARK(BM_FillDown)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);

// The Fill Series dialog's OK over ten empty columns beside the table (start 1, increment
// 1, down), as the command runs it; and the undo of that, which takes every made cell out.
void fillSeriesBesideTable(const Table& t)
{
    select(t, {11, 1}, {20, t.rows});
    t.document->perform([&] {
        t.document->runPlain({.undoName = QStringLiteral("Fill Series"), .needsCell = false},
                             [](TSSelection* s) { s->fillDownWithStartValue(1.0, 1.0, std::nullopt, 0, 0); });
    });
    settle(t.document);
}

void BM_FillSeriesEmptyColumns(benchmark::State& state)
{
    Table& t = table(int(state.range(0)));
    for (auto _ : state) {
        fillSeriesBesideTable(t);
        state.PauseTiming();
        undo(t);
        state.ResumeTiming();
    }
    check(state, t);
}
BENCHMARK(BM_FillSeriesEmptyColumns)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_UndoFillSeriesEmptyColumns(benchmark::State& state)
{
    Table& t = table(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        fillSeriesBesideTable(t);
        state.ResumeTiming();
        undo(t);
    }
    if (t.sheet->cellAtColumnIndex(11, t.rows))
        state.SkipWithError("undo left the filled cells");
    check(state, t);
}
BENCHMARK(BM_UndoFillSeriesEmptyColumns)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);

// The whole sheet selected and sorted by its first column, descending, as the Sort dialog's
// OK runs it.
void BM_SortTable(benchmark::State& state)
{
    Table& t = table(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        select(t, {-1, 1}, {t.sheet->maxColumns(), t.rows});
        state.ResumeTiming();
        t.document->runPlain({.undoName = QStringLiteral("Sort"), .snapshot = PLDocument::Snapshot::After},
                             [](TSSelection* s) { s->sortRowsBySortDescriptors({TSSortDescriptor(0, false)}); });
        settle(t.document);
        state.PauseTiming();
        undo(t);
        state.ResumeTiming();
    }
    check(state, t);
}
BENCHMARK(BM_SortTable)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);

// Insert > Rows with row 3 selected; Delete Rows of every data row but the first.
void BM_InsertRow(benchmark::State& state)
{
    Table& t = table(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        select(t, {-1, 2}, {t.sheet->maxColumns(), 2});
        state.ResumeTiming();
        run(t, "insertRow");
        state.PauseTiming();
        undo(t);
        state.ResumeTiming();
    }
    check(state, t);
}
BENCHMARK(BM_InsertRow)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_DeleteRows(benchmark::State& state)
{
    Table& t = table(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        select(t, {-1, 2}, {t.sheet->maxColumns(), t.rows});
        state.ResumeTiming();
        run(t, "deleteRow");
        state.PauseTiming();
        undo(t);
        state.ResumeTiming();
    }
    check(state, t);
}
BENCHMARK(BM_DeleteRows)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);

// The table's first four columns copied and pasted beside it.
void BM_PasteRows(benchmark::State& state)
{
    Table& t = table(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        select(t, {0, 0}, {3, t.rows});
        t.document->copy();
        select(t, {12, 0}, {12, 0});
        state.ResumeTiming();
        t.document->paste();
        settle(t.document);
        state.PauseTiming();
        undo(t);
        state.ResumeTiming();
    }
    check(state, t);
}
BENCHMARK(BM_PasteRows)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);

// Replace All of "kind" by "sort" in the active sheet: one text column changes in every row.
void BM_ReplaceAll(benchmark::State& state)
{
    Table& t = table(int(state.range(0)));
    PLFindCommands* find = PLFindCommands::of(t.document);
    unsigned replaced = 0;
    for (auto _ : state) {
        state.PauseTiming();
        select(t, {0, 0}, {0, 0});
        find->setParameters({.findString = QStringLiteral("kind"), .replaceString = QStringLiteral("sort"),
                             .findIn = PLFindCommands::ActiveSheet});
        state.ResumeTiming();
        replaced = find->replaceAll();
        settle(t.document);
        state.PauseTiming();
        undo(t);
        state.ResumeTiming();
    }
    if (replaced < unsigned(t.rows))
        state.SkipWithError("not every row was replaced");
    state.counters["replaced"] = replaced;
    check(state, t);
}
BENCHMARK(BM_ReplaceAll)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);

// An autofilter on the table, then one value chosen in its pop-up (a 97th of the rows stay),
// then All chosen again.
void BM_AutofilterChoose(benchmark::State& state)
{
    Table& t = table(int(state.range(0)));
    select(t, {0, 0}, {0, 0});
    run(t, "autofilter");
    for (auto _ : state) {
        t.document->perform([&] { PLAutofilterCommands::showValue(t.document, 1, QStringLiteral("kind 5")); });
        settle(t.document);
        t.document->perform([&] { PLAutofilterCommands::showAll(t.document, 1); });
        settle(t.document);
    }
    run(t, "autofilter");
    t.document->undoManager()->removeAllActions();
    check(state, t);
}
BENCHMARK(BM_AutofilterChoose)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    return plenarbench::runWithApplication(argc, argv);
}
