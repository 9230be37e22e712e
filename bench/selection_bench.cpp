// Selection commands on long sheets: a style, a lock and a comment on whole columns and on
// the whole sheet, fitting a column to its cells, a column width change that fits every row
// of automatic height again, and the height, hidden and page-break flags of every row of
// whole columns. Each should grow with the cells and rows that exist, not with the positions
// the selection spans.

#include "QtBenchMain.h"
#include "TSCell.h"
#include "TSColumn.h"
#include "TSDocument.h"
#include "TSExprNumber.h"
#include "TSExprString.h"
#include "TSRow.h"
#include "TSSelection.h"
#include "TSSheet.h"
#include "TSStyle.h"
#include "UndoManager.h"

#include <benchmark/benchmark.h>

namespace {

// A workbook whose sheet holds `rows` rows of a number, a text and a number.
struct Workbook {
    UndoManager undo;
    Ref<TSDocument> document = makeRef<TSDocument>();
    Ref<TSSheet> sheet = makeRef<TSSheet>(QStringLiteral("Sheet1"));
    Ref<TSSelection> selection;

    // `limit` rows in all, the first `rows` of them holding cells.
    explicit Workbook(int rows, int limit = 0)
    {
        document->setUndoManager(&undo);
        sheet->setDocument(document.get());
        sheet->setMaxRows((limit > 0 ? limit : rows) - 1);
        undo.disableUndoRegistration();
        for (int r = 0; r < rows; ++r) {
            sheet->setCellExpression(TSExprNumber::numberWithDouble(r).get(), 0, r, false);
            sheet->setCellExpression(TSExprString::stringWithString(QStringLiteral("text %1").arg(r)).get(), 1, r, false);
            sheet->setCellExpression(TSExprNumber::numberWithDouble(r * 0.5).get(), 2, r, false);
        }
        undo.enableUndoRegistration();
        undo.removeAllActions();
        selection = makeRef<TSSelection>(sheet.get());
    }
    ~Workbook()
    {
        selection = nullptr;
        undo.removeAllActions();
        sheet->close();
    }
    void selectColumns(int from, int to) { selection->setRangeFromColumnIndex(from, -1, to, sheet->maxRows()); }
    void selectSheet() { selection->setRangeFromColumnIndex(-1, -1, sheet->maxColumns(), sheet->maxRows()); }
    // The undo stack is not what is measured; it would grow without end.
    void forgetUndo(benchmark::State& state)
    {
        state.PauseTiming();
        undo.endEventGroup();
        undo.removeAllActions();
        state.ResumeTiming();
    }
};

void counters(benchmark::State& state, const Workbook& book)
{
    qint64 cells = 0;
    for (const Ref<TSRow>& row : book.sheet->rows())
        if (row)
            cells += row->cellCount();
    state.counters["cells"] = double(cells);
}

template <typename Command>
void runAlternating(benchmark::State& state, bool wholeSheet, Command command)
{
    Workbook book(int(state.range(0)));
    if (wholeSheet)
        book.selectSheet();
    else
        book.selectColumns(1, 2);
    bool flip = false;
    for (auto _ : state) {
        command(book, flip);
        flip = !flip;
        book.forgetUndo(state);
    }
    counters(state, book);
}

void BM_StyleWholeColumns(benchmark::State& state)
{
    runAlternating(state, false, [](Workbook& book, bool flip) {
        book.selection->setStyle(book.sheet->defaultStyle()->convertStyleToLeftInset(flip ? 3.0f : 5.0f).get());
    });
}
BENCHMARK(BM_StyleWholeColumns)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_StyleWholeSheet(benchmark::State& state)
{
    runAlternating(state, true, [](Workbook& book, bool flip) {
        book.selection->setStyle(book.sheet->defaultStyle()->convertStyleToLeftInset(flip ? 3.0f : 5.0f).get());
    });
}
BENCHMARK(BM_StyleWholeSheet)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_LockWholeColumns(benchmark::State& state)
{
    runAlternating(state, false, [](Workbook& book, bool flip) { book.selection->setCellLocked(flip); });
}
BENCHMARK(BM_LockWholeColumns)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_LockWholeSheet(benchmark::State& state)
{
    runAlternating(state, true, [](Workbook& book, bool flip) { book.selection->setCellLocked(flip); });
}
BENCHMARK(BM_LockWholeSheet)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_CommentWholeColumns(benchmark::State& state)
{
    runAlternating(state, false, [](Workbook& book, bool flip) {
        book.selection->setComment(flip ? QStringLiteral("checked") : QString());
    });
}
BENCHMARK(BM_CommentWholeColumns)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_CommentWholeSheet(benchmark::State& state)
{
    runAlternating(state, true, [](Workbook& book, bool flip) {
        book.selection->setComment(flip ? QStringLiteral("checked") : QString());
    });
}
BENCHMARK(BM_CommentWholeSheet)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// Every cell of the column is laid out anew each time: what the first fit of a column costs.
void BM_OptimalColumnWidth(benchmark::State& state)
{
    Workbook book(int(state.range(0)));
    book.selectColumns(1, 1);
    TSColumn* column = book.sheet->columnAtIndex(1);
    for (auto _ : state) {
        for (const Ref<TSRow>& row : book.sheet->rows())
            if (TSCell* cell = row ? row->cellAtColumn(column) : nullptr)
                cell->setTextSystemInvalid();
        book.sheet->setColumnWidth(75.0f, 1);
        book.selection->setOptimalColumnWidth();
        book.forgetUndo(state);
    }
    state.counters["width"] = book.sheet->columnWidthAtIndex(1);
    counters(state, book);
}
BENCHMARK(BM_OptimalColumnWidth)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// Every row has automatic height and a cell in the column: each is fitted again.
void BM_SetColumnWidthAutomaticRows(benchmark::State& state)
{
    Workbook book(int(state.range(0)));
    book.selectColumns(1, 1);
    bool flip = false;
    for (auto _ : state) {
        book.selection->setColumnWidth(flip ? 80.0f : 90.0f);
        flip = !flip;
        book.forgetUndo(state);
    }
    counters(state, book);
}
BENCHMARK(BM_SetColumnWidthAutomaticRows)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// Height, hidden and page break of whole columns on a sheet of 100,000 rows, of which the
// argument's number exist: the default row takes the value, then each row that exists. Ten
// times the rows should cost ten times as much, whatever the sheet's limit.
template <typename Command>
void runOnWholeColumns(benchmark::State& state, Command command)
{
    Workbook book(int(state.range(0)), 100'000);
    book.selectColumns(1, 2);
    bool flip = false;
    for (auto _ : state) {
        command(*book.selection, flip);
        flip = !flip;
        book.forgetUndo(state);
    }
    counters(state, book);
    state.counters["rowObjects"] = double(book.sheet->rows().size());
}

void BM_RowHeightWholeColumns(benchmark::State& state)
{
    runOnWholeColumns(state, [](TSSelection& s, bool flip) { s.setRowHeight(flip ? 18.0f : 24.0f); });
}
BENCHMARK(BM_RowHeightWholeColumns)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_RowHiddenWholeColumns(benchmark::State& state)
{
    runOnWholeColumns(state, [](TSSelection& s, bool flip) { s.setRowHidden(!flip); });
}
BENCHMARK(BM_RowHiddenWholeColumns)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_RowPageBreakWholeColumns(benchmark::State& state)
{
    runOnWholeColumns(state, [](TSSelection& s, bool flip) { s.setRowPageBreak(!flip); });
}
BENCHMARK(BM_RowPageBreakWholeColumns)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

} // namespace

PLENAR_BENCHMARK_APPLICATION_MAIN();
