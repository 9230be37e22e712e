// Page numbering of a workbook of three sheets of 10,000 and 100,000 filled rows: one print
// pass draws every page's header and footer, each asking for its page number and the page
// count; the pass computes each sheet's pages once. For comparison the same numbers asked
// outside a pass, where each answer counts again, and the band of a row near the end.

#include "PrintInfo.h"
#include "TSDocument.h"
#include "TSExprNumber.h"
#include "TSExprString.h"
#include "TSPrintPass.h"
#include "TSSheet.h"

#include <benchmark/benchmark.h>
#include "QtBenchMain.h"

namespace {

Ref<TSDocument> makeWorkbook(int rows)
{
    auto document = makeRef<TSDocument>();
    for (int s = 0; s < 3; ++s) {
        auto sheet = makeRef<TSSheet>(QStringLiteral("Sheet%1").arg(s + 1));
        document->addSheet(sheet.get());
        sheet->setMaxRows(rows + 10);
        for (int r = 0; r < rows; ++r) {
            sheet->setCellExpression(TSExprNumber::numberWithDouble(r).get(), 0, r, false);
            if (r % 10 == 0)
                sheet->setCellExpression(TSExprString::stringWithString(QStringLiteral("item %1").arg(r)).get(), 1, r, false);
        }
    }
    return document;
}

TSDocument* workbook(int rows)
{
    static Ref<TSDocument> small = makeWorkbook(10'000);
    static Ref<TSDocument> large = makeWorkbook(100'000);
    return rows == 10'000 ? small.get() : large.get();
}

// What the print view asks while drawing the headers and footers of every page.
std::int64_t drawAllHeaders(TSDocument* document)
{
    std::int64_t sum = 0;
    for (const Ref<TSSheet>& sheet : document->sheets()) {
        const int pages = sheet->printPageNumbers();
        for (int p = 0; p < pages; ++p)
            sum += sheet->printStartPageNumber() + p + sheet->printPageCount();
    }
    return sum;
}

void BM_PrintPassHeaders(benchmark::State& state)
{
    TSDocument* document = workbook(int(state.range(0)));
    std::int64_t pages = 0;
    for (auto _ : state) {
        TSPrintPass pass;
        benchmark::DoNotOptimize(drawAllHeaders(document));
        pages = document->continuedPageCount();
    }
    state.counters["pages"] = double(pages);
}
BENCHMARK(BM_PrintPassHeaders)->ArgName("rows")->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// One page count of the workbook outside a pass: every sheet counted afresh.
void BM_PageCountWithoutPass(benchmark::State& state)
{
    TSDocument* document = workbook(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(document->continuedPageCount());
}
BENCHMARK(BM_PageCountWithoutPass)->ArgName("rows")->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_PageForRowNearTheEnd(benchmark::State& state)
{
    TSSheet* sheet = workbook(int(state.range(0)))->sheets().first().get();
    const int row = int(state.range(0)) - 1;
    for (auto _ : state)
        benchmark::DoNotOptimize(sheet->pageForRowIndex(row));
}
BENCHMARK(BM_PageForRowNearTheEnd)->ArgName("rows")->Arg(10'000)->Arg(100'000);

void BM_BandCountOfAllRows(benchmark::State& state)
{
    TSSheet* sheet = workbook(int(state.range(0)))->sheets().first().get();
    const int rows = int(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(sheet->pagesFromColumn(0, 1, 0, rows - 1));
}
BENCHMARK(BM_BandCountOfAllRows)->ArgName("rows")->Arg(10'000)->Arg(100'000);

} // namespace

PLENAR_BENCHMARK_APPLICATION_MAIN()
