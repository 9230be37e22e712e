// Excel export of a workbook of 65,535 × 10 cells (numbers, a text column and a formula
// column): the program text alone, and the whole export with perl writing the workbook.

#include "TSCell.h"
#include "TSDocument.h"
#include "TSExprNumber.h"
#include "TSExprString.h"
#include "TSSheet.h"
#include "TSXLSExporter.h"

#include <QFileInfo>
#include <benchmark/benchmark.h>

#include <chrono>

#include "BenchFiles.h"
#include "QtBenchMain.h"

namespace {

constexpr int Columns = 10;

struct Workbook {
    Ref<TSDocument> document = makeRef<TSDocument>();

    explicit Workbook(int rows)
    {
        auto sheet = makeRef<TSSheet>(QStringLiteral("Data"));
        document->addSheet(sheet.get());
        sheet->setMaxRows(rows);
        sheet->setMaxColumns(Columns);
        document->setLoading(true);
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < Columns - 2; ++c)
                sheet->setCellExpression(TSExprNumber::numberWithDouble(r * 0.5 + c).get(), c, r, false);
            sheet->setCellExpression(TSExprString::stringWithString(QStringLiteral("row %1").arg(r)).get(), Columns - 2, r,
                                     false);
            sheet->setCellContent(QStringLiteral("=A%1*2+B%1").arg(r + 1), Columns - 1, r);
        }
        document->setLoading(false);
    }
    ~Workbook() { document->close(); }
};

void BM_ExcelProgramText(benchmark::State& state)
{
    Workbook book(int(state.range(0)));
    qsizetype size = 0;
    for (auto _ : state) {
        auto exporter = makeRef<TSXLSExporter>(book.document.get(), nullptr);
        const QString program = exporter->perlProgram();
        size = program.size();
        benchmark::DoNotOptimize(size);
    }
    state.counters["program_MB"] = double(size) / 1e6;
    state.counters["cells"] = double(state.range(0)) * Columns;
}
BENCHMARK(BM_ExcelProgramText)->Arg(65535)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ExcelExport(benchmark::State& state)
{
    Workbook book(int(state.range(0)));
    const QString path = plenarbench::tempDir().filePath(QStringLiteral("export.xls"));
    for (auto _ : state) {
        QVariantMap error;
        if (!TSXLSExporter::exportDocument(book.document.get(), path, nullptr, &error))
            state.SkipWithError(error.value(QStringLiteral("reason")).toString().toUtf8().constData());
    }
    state.counters["file_MB"] = double(QFileInfo(path).size()) / 1e6;
    state.counters["perl_peak_MB"] = double(plenarbench::peakKilobytes(RUSAGE_CHILDREN)) / 1024.0;
    state.counters["own_peak_MB"] = double(plenarbench::peakKilobytes(RUSAGE_SELF)) / 1024.0;
}
BENCHMARK(BM_ExcelExport)->Arg(65535)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

PLENAR_BENCHMARK_APPLICATION_MAIN()
