// One menu validation pass with the whole sheet of a full 100,000 × 26 sheet selected: every
// item of a document's menus answered from the active view's state.

#include "AppController.h"
#include "PLMenuValidation.h"
#include "QtBenchMain.h"
#include "TSCell.h"
#include "TSSelection.h"
#include "TSSheet.h"

#include <QStringList>

namespace {

TSSheet* fullSheet()
{
    static Ref<TSSheet> sheet = [] {
        auto s = makeRef<TSSheet>(QStringLiteral("Full"));
        // Both limits are last indices, not counts: 99999 gives rows 0 to 99999, and 25 gives
        // columns 0 to 25, hence the <= in the loops.
        s->setMaxRows(99999);
        s->setMaxColumns(25);
        for (int row = 0; row <= s->maxRows(); ++row)
            for (int column = 0; column <= s->maxColumns(); ++column)
                s->setCellContent(QStringLiteral("1"), column, row);
        // Even columns get a page break (0, 2, up to 24: 13 of 26), so the selected columns
        // disagree on it.
        for (int column = 0; column <= s->maxColumns(); ++column)
            s->setColumnPageBreak(column % 2 == 0, column);
        return s;
    }();
    return sheet.get();
}

// The commands of the document menus the pass answers.
const QStringList& commands()
{
    // Each literal but the last must end in a space: the pieces are joined before the split, and
    // without it two names would fuse into one.
    static const QStringList list = QStringLiteral(
        "renameStyle deleteStyle copyStyle pasteStyle newStyle deleteAll deleteContent deleteFormat deleteComment "
        "deleteCellsAndShiftCellsLeft deleteCellsAndShiftCellsUp deleteColumn deleteRow deleteSheet deleteGraphic "
        "insertSheet insertColumn insertRow insertCellsAndShiftCellsRight insertCellsAndShiftCellsDown insertChart "
        "showFunctionBrowser insertImage insertDateAndTime duplicate cut copy copySpecial paste pasteSpecial selectAll "
        "editCell sort fillSeries fillUp fillDown fillLeft fillRight autofilter recalculate runPageLayout setPrintRange "
        "removePrintRange showPrintRange calcScalingFactor renameSheet duplicateSheet sheetSize sheetDynamicSize "
        "sheetLocked previousSheet nextSheet toggleStylesDrawer toggleGrid toggleReferences togglePageBreaks "
        "toggleLayout splitHorizontally splitVertically freezeHeaders closePane bold italic alignLeft alignCenter "
        "alignRight alignJustified mergeCells splitMergedCells toggleCellLocked setAutomaticLineBreak "
        "setOptimalColumnWidth columnHidden columnPageBreak setAutomaticHeight rowHidden rowPageBreak bringForward "
        "sendBackward alignGraphicsLeft distributeGraphicsHorizontally")
                                        .split(QLatin1Char(' '));
    return list;
}

PLMenuValidation::State wholeSheetState(TSSelection* selection)
{
    TSSheet* sheet = selection->sheet();
    selection->setRangeFromColumnIndex(-1, -1, sheet->maxColumns(), sheet->maxRows());
    PLMenuValidation::State s;
    s.sheet = sheet;
    s.selection = selection;
    s.cell = true;
    // Read after the range is set, so that both corners describe the whole sheet.
    s.from = selection->from();
    s.to = selection->to();
    s.sheetIndex = 0;
    s.sheetCount = 1;
    return s;
}

// Makes a new validation object on each pass, so its construction is part of the measured time. An
// empty answer counts as not enabled.
void validationPass(const PLMenuValidation::State& s)
{
    const PLMenuValidation validation(s);
    int enabled = 0;
    for (const QString& command : commands())
        if (const auto item = validation.validate(command, true); item && item->enabled)
            ++enabled;
    // Keeps the count observable, so that the loop's result can't be optimized away.
    benchmark::DoNotOptimize(enabled);
}

void BM_ValidationPassOverTheWholeSheet(benchmark::State& state)
{
    AppController::initialize();
    Ref<TSSelection> selection = makeRef<TSSelection>(fullSheet());
    const PLMenuValidation::State s = wholeSheetState(selection.get());
    for (auto _ : state)
        validationPass(s);
}
BENCHMARK(BM_ValidationPassOverTheWholeSheet)->Unit(benchmark::kMillisecond);

// The same with one cell unlocked or locked again before each pass, as after an edit.
void BM_ValidationPassAfterAnEdit(benchmark::State& state)
{
    AppController::initialize();
    TSSheet* sheet = fullSheet();
    Ref<TSSelection> selection = makeRef<TSSelection>(sheet);
    const PLMenuValidation::State s = wholeSheetState(selection.get());
    // This cell exists because fullSheet() fills every position; it is looked up once, outside the
    // timed loop.
    TSCell* cell = sheet->cellAtColumnIndex(7, 50000);
    for (auto _ : state) {
        // The flip is timed along with the pass.
        cell->setLocked(!cell->isLocked());
        validationPass(s);
    }
    // An odd number of passes leaves the lock flipped, and the sheet outlives this benchmark.
    cell->setLocked(true);
}
BENCHMARK(BM_ValidationPassAfterAnEdit)->Unit(benchmark::kMillisecond);

} // namespace

PLENAR_BENCHMARK_APPLICATION_MAIN()
