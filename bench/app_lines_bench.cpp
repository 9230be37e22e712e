// Insert Rows and Delete Rows as the menu commands run them in a document, and their undo:
// N whole rows at row 2 of a sheet of 100,000 rows with formulas on every row below, for N
// of 1, 100, 10,000 and 50,000. The command's own part (selection snapshot, undo name,
// inspector refresh) comes on top of the sheet's block; each should cost about the rows
// below, plus the rows that go or come.

#include "AppController.h"
#include "PLDeleteFillCommands.h"
#include "PLDocument.h"
#include "PLDocumentRegistry.h"
#include "PLEditView.h"
#include "PLInsertCommands.h"
#include "QtBenchMain.h"
#include "TSDocument.h"
#include "TSSheet.h"
#include "UndoManager.h"

#include <QCoreApplication>
#include <chrono>

namespace {

constexpr int Rows = 100'000;

// Numbers in A, =A<r>*2 in B and =B<r>+A<r+1> in C on every row.
PLDocument* rowsDocument()
{
    static PLDocument* document = [] {
        AppController::initialize();
        PLDocument* d = PLDocumentRegistry::shared().newDocument();
        TSSheet* sheet = d->document()->sheetAtIndex(0);
        d->undoManager()->disableUndoRegistration();
        sheet->setDynamicSize(true);
        sheet->setMaxRows(Rows - 1);
        d->document()->setLoading(true);
        for (int i = 0; i < Rows; ++i) {
            const QString row = QString::number(i + 1);
            sheet->setCellContent(QString::number(i), 0, i);
            sheet->setCellContent(QStringLiteral("=A%1*2").arg(row), 1, i);
            sheet->setCellContent(QStringLiteral("=B%1+A%2").arg(row).arg(i + 2), 2, i);
        }
        d->document()->setLoading(false);
        sheet->recalculate();
        d->undoManager()->enableUndoRegistration();
        d->undoManager()->removeAllActions();
        d->setCurrentSheet(sheet);
        QCoreApplication::processEvents();
        return d;
    }();
    return document;
}

template <typename Command>
void timeCommand(benchmark::State& state, Command command)
{
    PLDocument* document = rowsDocument();
    TSSheet* sheet = document->document()->sheetAtIndex(0);
    const int n = int(state.range(0));
    double act = 0;
    double back = 0;
    for (auto _ : state) {
        // Rows 2 to 1 + N, whole.
        document->editView()->setSelectionFrom({-1, 1}, {sheet->maxColumns(), n});
        auto start = std::chrono::steady_clock::now();
        command(document);
        document->noteEventEnded();
        act += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        start = std::chrono::steady_clock::now();
        document->undo();
        back += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const QString last = sheet->cellContentAtColumnIndex(2, Rows - 1);
    if (last != QStringLiteral("=B%1+A%2").arg(Rows).arg(Rows + 1) || sheet->maxRows() != Rows - 1)
        state.SkipWithError(("the sheet did not come back: " + last.toStdString()).c_str());
    state.counters["step_ms"] = benchmark::Counter(act * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["undo_ms"] = benchmark::Counter(back * 1e3, benchmark::Counter::kAvgIterations);
}

void BM_InsertRowsCommand(benchmark::State& state)
{
    timeCommand(state, PLInsertCommands::insertRowsNow);
}
BENCHMARK(BM_InsertRowsCommand)->Arg(1)->Arg(100)->Arg(10'000)->Arg(50'000)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_DeleteRowsCommand(benchmark::State& state)
{
    timeCommand(state, PLDeleteFillCommands::deleteRow);
}
BENCHMARK(BM_DeleteRowsCommand)->Arg(1)->Arg(100)->Arg(10'000)->Arg(50'000)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

PLENAR_BENCHMARK_APPLICATION_MAIN()
