// One refresh of the side panes' context with the whole of a full sheet of 26 columns selected, at
// 10,000 and 100,000 rows: the context's keys, the formula bar, the markers, the font
// manager and the line items, as a click on the sheet's corner brings them. And the same
// with three whole columns selected on a sheet of 100,000 or 1,000,000 rows holding a
// 1,000-row table, as a click on a column header brings it.

#include "AppController.h"
#include "PLDocument.h"
#include "PLDocumentRegistry.h"
#include "PLEditView.h"
#include "PLInspectorController.h"
#include "QtBenchMain.h"
#include "TSCell.h"
#include "TSDocument.h"
#include "TSSelection.h"
#include "TSSheet.h"
#include "UndoManager.h"

#include <QCoreApplication>
#include <map>

namespace {

// A document whose first sheet holds a number in every cell, with the whole sheet selected.
PLDocument* fullDocument(int rows)
{
    static std::map<int, PLDocument*> documents;
    if (PLDocument* known = documents[rows])
        return known;
    AppController::initialize();
    PLDocument* document = PLDocumentRegistry::shared().newDocument();
    TSSheet* sheet = document->document()->sheetAtIndex(0);
    document->undoManager()->disableUndoRegistration();
    sheet->setMaxRows(rows - 1);
    sheet->setMaxColumns(25);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column <= 25; ++column)
            sheet->setCellContent(QString::number(row % 97), column, row);
    sheet->setCellComment(QStringLiteral("checked"), 3, rows / 2);
    document->undoManager()->enableUndoRegistration();
    document->setCurrentSheet(sheet);
    document->editView()->setSelectionFrom({-1, -1}, {sheet->maxColumns(), sheet->maxRows()});
    QCoreApplication::processEvents();
    documents[rows] = document;
    return document;
}

void BM_ContextRefreshOfTheWholeSheet(benchmark::State& state)
{
    PLDocument* document = fullDocument(int(state.range(0)));
    for (auto _ : state)
        document->updateInspector();
    const PLInspectorController& context = PLInspectorController::sharedInstance();
    if (!context.comments() || context.comments()->size() != 2 || !context.rows() || context.rows()->size() != state.range(0))
        state.SkipWithError("the context does not show the whole sheet");
}
BENCHMARK(BM_ContextRefreshOfTheWholeSheet)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same after one cell changed its lock, as after an edit: that row is read afresh.
void BM_ContextRefreshAfterAnEdit(benchmark::State& state)
{
    PLDocument* document = fullDocument(int(state.range(0)));
    TSSheet* sheet = document->document()->sheetAtIndex(0);
    document->undoManager()->disableUndoRegistration();
    for (auto _ : state) {
        TSCell* cell = sheet->cellAtColumnIndex(7, int(state.range(0)) / 3);
        sheet->setCellLocked(!cell->isLocked(), 7, int(state.range(0)) / 3);
        document->updateInspector();
    }
    document->undoManager()->enableUndoRegistration();
}
BENCHMARK(BM_ContextRefreshAfterAnEdit)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A sheet reaching `rows` rows whose A1:C1000 hold numbers, with columns A:C selected whole.
PLDocument* longSheetDocument(int rows)
{
    static std::map<int, PLDocument*> documents;
    if (PLDocument* known = documents[rows])
        return known;
    AppController::initialize();
    PLDocument* document = PLDocumentRegistry::shared().newDocument();
    TSSheet* sheet = document->document()->sheetAtIndex(0);
    document->undoManager()->disableUndoRegistration();
    sheet->setMaximumRows(rows);
    for (int row = 0; row < 1000; ++row)
        for (int column = 0; column < 3; ++column)
            sheet->setCellContent(QString::number(row % 97), column, row);
    document->undoManager()->enableUndoRegistration();
    document->setCurrentSheet(sheet);
    document->editView()->setSelectionFrom({0, -1}, {2, sheet->maxRows()});
    QCoreApplication::processEvents();
    documents[rows] = document;
    return document;
}

void BM_ContextRefreshOfWholeColumns(benchmark::State& state)
{
    PLDocument* document = longSheetDocument(int(state.range(0)));
    for (auto _ : state)
        document->updateInspector();
    const PLInspectorController& context = PLInspectorController::sharedInstance();
    if (!context.columns() || context.columns()->size() != 3)
        state.SkipWithError("the context does not show the columns");
}
BENCHMARK(BM_ContextRefreshOfWholeColumns)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

} // namespace

PLENAR_BENCHMARK_APPLICATION_MAIN()
