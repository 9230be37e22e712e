#include "ODAutomaticStyles.h"
#include "ODCellStyle.h"
#include "ODNumberStyle.h"
#include "ODSpreadsheetContent.h"
#include "ODSpreadsheetDocument.h"
#include "ODTable.h"
#include "ODTableCell.h"
#include "ODTableColumn.h"
#include "ODTableRow.h"

#include <benchmark/benchmark.h>

#include <QColor>
#include <QTemporaryDir>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

#include <chrono>
#include <climits>
#include <vector>

namespace {

constexpr int Columns = 10;

// A sheet of rows × 10 cells as the exporter fills one: every cell has a number, its
// text, a data style object of its own and formatting; the background colour cycles
// through `distinct` values, so the cells share that many cell styles.
Ref<ODSpreadsheetDocument> makeDocument(int rows, int distinct)
{
    auto document = makeRef<ODSpreadsheetDocument>();
    ODTable* table = document->addTable();
    for (int c = 0; c < Columns; ++c)
        table->addColumn()->setWidth(75);
    for (int r = 0; r < rows; ++r) {
        ODTableRow* row = table->addRow();
        row->setHeight(15);
        for (int c = 0; c < Columns; ++c) {
            const int index = r * Columns + c;
            const int places = c % 3;
            ODTableCell* cell = row->addCell();
            const double value = index + 0.25;
            cell->setDouble(value);
            cell->setText(QString::number(value, 'f', places));
            auto number = makeRef<ODNumberStyle>();
            number->setDecimalPlaces(places);
            cell->style()->setDataStyle(number);
            cell->setBackgroundColor(QColor::fromRgb(QRgb(0x203040 + (index % distinct) * 97)));
            cell->setBorderBottom(0.5f, false, QColor(Qt::black));
            cell->setTextAlign(3);
        }
    }
    return document;
}

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double residentMegabytes()
{
    long pages = 0;
    long resident = 0;
    if (FILE* file = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(file, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(file);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

} // namespace

// Building the object model and saving the package (compile passes, XML, zip). The
// ratio between 10,000 and 100,000 rows shows whether any path grows faster than the
// sheet; with 5,000 distinct styles uniquing would be quadratic without its hash index.
static void BM_WriteSpreadsheet(benchmark::State& state)
{
    const int rows = int(state.range(0));
    const int distinct = int(state.range(1));
    QTemporaryDir folder;
    double build = 0;
    double save = 0;
    std::size_t styles = 0;
    double built = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        Ref<ODSpreadsheetDocument> document = makeDocument(rows, distinct);
        build += seconds(start);
        built = residentMegabytes();
        start = std::chrono::steady_clock::now();
        if (!document->saveDocumentToPath(folder.filePath(QStringLiteral("bench.ods"))))
            state.SkipWithError("save failed");
        save += seconds(start);
        styles = document->content()->automaticStyles()->styles().size();
    }
    const double iterations = double(state.iterations());
    state.counters["cells"] = double(rows) * Columns;
    state.counters["automatic_styles"] = double(styles);
    state.counters["build_s"] = build / iterations;
    state.counters["save_s"] = save / iterations;
    state.counters["built_MB"] = built;
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(BM_WriteSpreadsheet)
    ->Args({10000, 20})
    ->Args({10000, 5000})
    ->Args({30000, 20})
    ->Args({100000, 20})
    ->Args({100000, 5000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The same with the heap already grown: a first document is built and dropped before the
// timed one, and freed memory stays with the process. What remains is the work itself,
// without the first touch of fresh pages (which virtual machines make expensive).
static void BM_WriteSpreadsheetWarmHeap(benchmark::State& state)
{
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
    mallopt(M_MMAP_THRESHOLD, 512 * 1024 * 1024);
    const int rows = int(state.range(0));
    const int distinct = int(state.range(1));
    QTemporaryDir folder;
    {
        Ref<ODSpreadsheetDocument> warm = makeDocument(rows, distinct);
        warm->saveDocumentToPath(folder.filePath(QStringLiteral("warm.ods")));
    }
    for (auto _ : state) {
        Ref<ODSpreadsheetDocument> document = makeDocument(rows, distinct);
        if (!document->saveDocumentToPath(folder.filePath(QStringLiteral("bench.ods"))))
            state.SkipWithError("save failed");
    }
    state.counters["cells"] = double(rows) * Columns;
}
BENCHMARK(BM_WriteSpreadsheetWarmHeap)
    ->Args({10000, 20})
    ->Args({10000, 5000})
    ->Args({100000, 20})
    ->Args({100000, 5000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Uniquing alone: one cell style per cell offered to the automatic styles. The time per
// offer stays flat from 20 to 5,000 distinct styles (a scan of the list would grow with it).
static void BM_OfferCellStyles(benchmark::State& state)
{
    const int count = int(state.range(0));
    const int distinct = int(state.range(1));
    std::vector<Ref<ODCellStyle>> styles;
    styles.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        auto style = ODCellStyle::defaultStyle();
        style->setBackgroundColor(QColor::fromRgb(QRgb(0x203040 + (i % distinct) * 97)));
        style->setBorderBottom(0.5f, false, QColor(Qt::black));
        style->setTextAlign(3);
        styles.push_back(style);
    }
    for (auto _ : state) {
        ODAutomaticStyles list;
        for (const Ref<ODCellStyle>& style : styles)
            benchmark::DoNotOptimize(list.addStyle(style));
        state.counters["styles"] = double(list.styles().size());
        state.PauseTiming();
        for (Ref<ODCellStyle>& style : styles)
            style->setStyleName(QStringLiteral("ce"));
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_OfferCellStyles)
    ->Args({100000, 20})
    ->Args({100000, 5000})
    ->Args({1000000, 20})
    ->Args({1000000, 5000})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
