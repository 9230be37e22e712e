// Format > Sort... with whole columns selected on a long sheet, in a shown document window
// (offscreen): the menu command opens the dialog, which offers the rows of the selected columns
// as keys; its key pop-up is opened and closed, and the dialog cancelled. And the sort the
// dialog runs on those columns, their rows by column A descending (then undone, untimed). The
// sheet reaches 100,000 or 1,000,000 rows; its table of three columns fills 1,000 of them, or
// all, so the figures show whether the work follows the sheet's size or its cells.

#include "AppController.h"
#include "PLCommandRegistry.h"
#include "PLDocument.h"
#include "PLDocumentRegistry.h"
#include "PLDocumentWindow.h"
#include "PLEditView.h"
#include "PLSortController.h"
#include "PLSortDescriptionController.h"
#include "QtBenchMain.h"
#include "TSDocument.h"
#include "TSSelection.h"
#include "TSSheet.h"
#include "TSSortDescriptor.h"
#include "UndoManager.h"
#include "UserDefaults.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <map>

namespace {

void settle(PLDocument* document)
{
    document->noteEventEnded();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// One shown document per (sheet rows, table rows), kept for the whole run.
PLDocument* documentWith(int sheetRows, int tableRows)
{
    static std::map<std::pair<int, int>, PLDocument*> made;
    PLDocument*& document = made[{sheetRows, tableRows}];
    if (document)
        return document;
    AppController::initialize();
    UserDefaults::standard().setValue(QStringLiteral("Sheets"), 1);
    document = PLDocumentRegistry::shared().newDocument();
    document->mainWindow()->resize(1100, 800);
    document->mainWindow()->show();
    QCoreApplication::processEvents();
    TSSheet* sheet = document->document()->sheetAtIndex(0);
    sheet->setMaximumRows(sheetRows);
    for (int r = 0; r < tableRows; ++r) {
        sheet->setCellContent(QString::number((r * 7919) % 1000), 0, r);
        sheet->setCellContent(QStringLiteral("kind %1").arg(r % 97), 1, r);
        sheet->setCellContent(QString::number(r), 2, r);
    }
    document->undoManager()->removeAllActions();
    document->updateChangeCountCleared();
    // Columns A:C whole.
    document->editView()->setSelectionFrom({0, -1}, {2, sheet->maxRows()});
    settle(document);
    return document;
}

void BM_OpenSortDialogOnWholeColumns(benchmark::State& state)
{
    PLDocument* document = documentWith(int(state.range(0)), int(state.range(1)));
    const PLCommandRegistry::Command* sort = PLCommandRegistry::shared().find(QStringLiteral("sort"));
    int keys = 0;
    for (auto _ : state) {
        document->perform([&] { sort->run(document); });
        settle(document);
        auto* dialog = document->mainWindow()->findChild<PLSortController*>();
        if (!dialog) {
            state.SkipWithError("no sort dialog");
            break;
        }
        QComboBox* keyPopUp = dialog->descriptionControllers().first()->keyPopUp();
        keys = keyPopUp->count();
        keyPopUp->showPopup();
        QCoreApplication::processEvents();
        keyPopUp->hidePopup();
        dialog->reject();
        settle(document);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["keys"] = keys;
    state.counters["rows"] = double(state.range(0));
}
BENCHMARK(BM_OpenSortDialogOnWholeColumns)
    ->Args({100'000, 1'000})
    ->Args({1'000'000, 1'000})
    ->Args({100'000, 100'000})
    ->Args({1'000'000, 1'000'000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_SortRowsOfWholeColumns(benchmark::State& state)
{
    PLDocument* document = documentWith(int(state.range(0)), int(state.range(1)));
    TSSheet* sheet = document->document()->sheetAtIndex(0);
    const QString first = sheet->cellContentAtColumnIndex(2, 0);
    for (auto _ : state) {
        document->runPlain({.undoName = QStringLiteral("Sort"), .snapshot = PLDocument::Snapshot::After},
                           [](TSSelection* s) { s->sortRowsBySortDescriptors({TSSortDescriptor(0, false)}); });
        settle(document);
        state.PauseTiming();
        document->undo();
        settle(document);
        state.ResumeTiming();
    }
    if (sheet->cellContentAtColumnIndex(2, 0) != first)
        state.SkipWithError("the table did not come back whole");
    state.counters["rows"] = double(state.range(0));
}
BENCHMARK(BM_SortRowsOfWholeColumns)
    ->Args({100'000, 1'000})
    ->Args({1'000'000, 1'000})
    ->Args({1'000'000, 1'000'000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    return plenarbench::runWithApplication(argc, argv);
}
