// Style interning and whole-sheet style changes.

#include "TSCell.h"
#include "TSDocument.h"
#include "TSExprNumber.h"
#include "TSSheet.h"
#include "TSStyle.h"
#include "TSStyleManager.h"
#include "UndoManager.h"

#include <QApplication>
#include <QFont>
#include <benchmark/benchmark.h>
#include "QtBenchMain.h"

namespace {

// Times style work at scale: changing a font across a filled sheet, interning distinct styles,
// looking up their identifiers, and replacing one style and undoing it. The two benchmarks on
// cells build a NumberSheet, whose cells are all made with the sheet's default style; the other
// two need only a TSStyleManager and styles that differ in their top inset. Clean-up between
// iterations and checks run with the timer paused.
constexpr int Columns = 10;

// A sheet of numbers in a workbook with an undo manager, as the program has it.
struct NumberSheet {
    // Declared first and so destroyed last: the document is given its address, and must be closed
    // and released while it still exists.
    UndoManager undo;
    Ref<TSDocument> document = makeRef<TSDocument>();
    Ref<TSSheet> sheet = makeRef<TSSheet>(QStringLiteral("S"));

    explicit NumberSheet(int rows)
    {
        document->setUndoManager(&undo);
        document->addSheet(sheet.get());
        sheet->setMaxRows(rows);
        document->setLoading(true);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < Columns; ++c) {
                auto cell = makeRef<TSCell>(sheet->defaultStyle());
                sheet->insertCell(cell.get(), c, r);
                cell->setExpression(TSExprNumber::numberWithDouble(r + c).get(), true);
            }
        document->setLoading(false);
        // Building the sheet must leave nothing to undo, so that the first timed change starts
        // with an empty undo stack.
        undo.removeAllActions();
    }
    ~NumberSheet() { document->close(); }
};

void BM_WholeSheetFontChange(benchmark::State& state)
{
    NumberSheet data(int(state.range(0)));
    QFont font(QStringLiteral("DejaVu Sans"));
    double size = 10.0;
    for (auto _ : state) {
        font.setPointSizeF(size);
        // Sizes alternate, 10, 12, 10 over the three iterations, because setting the same font
        // again could leave nothing to change.
        size = size == 10.0 ? 12.0 : 10.0;
        data.sheet->setCellFont(font, -1, -1);
        state.PauseTiming();
        data.undo.removeAllActions();
        state.ResumeTiming();
    }
    state.counters["cells"] = double(state.range(0) * Columns);
    state.counters["styles listed"] = double(data.document->styleManager()->count());
}
BENCHMARK(BM_WholeSheetFontChange)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_InternDistinctStyles(benchmark::State& state)
{
    const int count = int(state.range(0));
    std::vector<Ref<TSStyle>> styles;
    styles.reserve(count);
    TSStyle base;
    // Insets rise in steps of 0.25, which float holds exactly: 10,000 styles run from 0 to 2499.75
    // with no two alike.
    for (int i = 0; i < count; ++i)
        styles.push_back(base.convertStyleToTopInset(float(i) * 0.25f));
    for (auto _ : state) {
        auto manager = makeRef<TSStyleManager>();
        std::vector<Ref<TSStyle>> interned;
        interned.reserve(count);
        for (const Ref<TSStyle>& style : styles)
            interned.push_back(manager->addStyle(style.get()));
        // Saving asks each stored style for its identifier.
        long sum = 0;
        for (const Ref<TSStyle>& style : interned)
            sum += manager->styleID(style.get());
        benchmark::DoNotOptimize(sum);
        state.PauseTiming();
        // Released here while the timer is stopped; left to the end of the scope, the styles and
        // their manager would be freed on the clock.
        interned.clear();
        manager = nullptr;
        state.ResumeTiming();
    }
    state.counters["styles"] = double(count);
}
BENCHMARK(BM_InternDistinctStyles)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMillisecond);

// Saving writes each cell's style as its identifier: linear in cells, whatever the number
// of styles.
void BM_StyleIDsForSaving(benchmark::State& state)
{
    constexpr int StyleCount = 5'000;
    const int lookups = int(state.range(0));
    auto manager = makeRef<TSStyleManager>();
    std::vector<Ref<TSStyle>> interned;
    TSStyle base;
    for (int i = 0; i < StyleCount; ++i)
        interned.push_back(manager->addStyle(base.convertStyleToTopInset(float(i) * 0.25f).get()));
    for (auto _ : state) {
        long sum = 0;
        // Cycles through the 5,000 styles: 100,000 lookups ask for each one 20 times, 1,000,000
        // ask 200 times.
        for (int i = 0; i < lookups; ++i)
            sum += manager->styleID(interned[std::size_t(i % StyleCount)].get());
        benchmark::DoNotOptimize(sum);
    }
    state.counters["styles"] = double(manager->count());
}
BENCHMARK(BM_StyleIDsForSaving)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// Redefining a named style converts every cell that holds its style, then undo takes them
// all back: both linear in the cells converted.
void BM_RedefineStyleAndUndo(benchmark::State& state)
{
    const int cells = int(state.range(0));
    NumberSheet data(cells / Columns);
    Ref<TSStyle> named = data.document->styleManager()->addStyle(data.sheet->defaultStyle()->convertStyleToTopInset(3.0f).get());
    data.document->setLoading(true);
    for (int r = 0; r < cells / Columns; ++r)
        for (int c = 0; c < Columns; ++c)
            data.sheet->cellAtColumnIndex(c, r)->setStyle(named.get());
    data.document->setLoading(false);
    Ref<TSStyle> redefined = named->convertStyleToTopInset(6.0f);
    // The bottom right cell stands for the rest in the checks: with 10,000 cells it is column 9,
    // row 999.
    const TSCell* last = data.sheet->cellAtColumnIndex(Columns - 1, cells / Columns - 1);
    for (auto _ : state) {
        // One group, so that the single undo() below takes back the whole replacement.
        data.undo.beginUndoGrouping();
        data.document->replaceStyle(named.get(), redefined.get());
        data.undo.endUndoGrouping();
        state.PauseTiming();
        // A workbook that does not list the sheet converts nothing: no figure then.
        if (!last->style()->isEqual(redefined.get())) {
            state.SkipWithError("the cells were not converted");
            break;
        }
        state.ResumeTiming();
        data.undo.undo();
        state.PauseTiming();
        if (!last->style()->isEqual(named.get())) {
            state.SkipWithError("undo did not restore the cells");
            break;
        }
        data.undo.removeAllActions();
        // The next pass must replace the style the cells hold after the undo, which equals the old
        // one but may be another object.
        named = data.sheet->cellAtColumnIndex(0, 0)->style();
        state.ResumeTiming();
    }
    state.counters["cells"] = double(cells);
}
BENCHMARK(BM_RedefineStyleAndUndo)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

// QFont needs a Qt GUI application to exist, which BENCHMARK_MAIN would not create.
PLENAR_BENCHMARK_APPLICATION_MAIN()
