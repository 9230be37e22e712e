// Opening a workbook written by Spreadsheet::WriteExcel of 65,535 rows by 10 columns (six of
// numbers, two of shared strings, two of formulas with their results) into a workbook, and
// in the same run the peer Gnumeric (ssconvert) converting the same file to CSV. Peak memory:
// this process's for the import, the child's (through /usr/bin/time) for ssconvert; run one
// benchmark at a time (--benchmark_filter) for a clean figure of the import.
#include "TSDocument.h"
#include "TSSheet.h"
#include "TSXLSLoader.h"
#include "SsconvertRun.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include "BenchFiles.h"
#include "QtBenchMain.h"

namespace {

using plenarbench::peakKilobytes;
using plenarbench::tempDir;

const char* WriterScript = R"perl(
use strict;
use Spreadsheet::WriteExcel;
my ($path, $rows) = @ARGV;
my $workbook = Spreadsheet::WriteExcel->new($path) or die "cannot create $path";
my $sheet = $workbook->add_worksheet('Data');
my @words = qw(alpha bravo charlie delta echo foxtrot golf hotel);
for my $row (0 .. $rows - 1) {
    for my $column (0 .. 5) {
        $sheet->write_number($row, $column, $row * 10 + $column + 0.25);
    }
    $sheet->write_string($row, 6, $words[$row % 8]);
    $sheet->write_string($row, 7, "row $row");
    my $r = $row + 1;
    $sheet->write_formula($row, 8, "=A$r+B$r", undef, $row * 20 + 10.5);
    $sheet->write_formula($row, 9, "=SUM(A$r:F$r)", undef, $row * 60 + 16.5);
}
$workbook->close();
)perl";

QString workbook(int rows)
{
    return plenarbench::perlWrittenInput(QStringLiteral("load-%1.xls").arg(rows), WriterScript, rows);
}

void BM_ImportXLS(benchmark::State& state)
{
    const QString path = workbook(int(state.range(0)));
    if (path.isEmpty()) {
        state.SkipWithError("perl with Spreadsheet::WriteExcel (Debian libspreadsheet-writeexcel-perl) is missing");
        return;
    }
    for (auto _ : state) {
        QVariantMap error;
        Ref<TSDocument> document = TSXLSLoader::documentWithPath(path, nullptr, &error);
        if (!document || document->firstSheet()->usedRows() != state.range(0)) {
            state.SkipWithError("the workbook did not load");
            return;
        }
        state.PauseTiming();
        document->close();
        document = nullptr;
        state.ResumeTiming();
    }
    state.counters["MB"] = double(QFile(path).size()) / 1e6;
    state.counters["rows/s"] = benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak RSS MB"] = double(peakKilobytes(RUSAGE_SELF)) / 1024.0;
}
BENCHMARK(BM_ImportXLS)->Arg(65'535)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// The import, then a whole recalculation of the sheet, as a user who opens the workbook and
// asks for fresh results waits for; closing the workbook is timed apart.
void BM_ImportAndRecalculateXLS(benchmark::State& state)
{
    const QString path = workbook(int(state.range(0)));
    if (path.isEmpty()) {
        state.SkipWithError("perl with Spreadsheet::WriteExcel (Debian libspreadsheet-writeexcel-perl) is missing");
        return;
    }
    double closeSeconds = 0;
    for (auto _ : state) {
        QVariantMap error;
        Ref<TSDocument> document = TSXLSLoader::documentWithPath(path, nullptr, &error);
        if (!document) {
            state.SkipWithError("the workbook did not load");
            return;
        }
        document->firstSheet()->recalculate();
        state.PauseTiming();
        QElapsedTimer clock;
        clock.start();
        document->close();
        document = nullptr;
        closeSeconds += double(clock.nsecsElapsed()) * 1e-9;
        state.ResumeTiming();
    }
    state.counters["close s"] = closeSeconds / double(state.iterations());
    state.counters["peak RSS MB"] = double(peakKilobytes(RUSAGE_SELF)) / 1024.0;
}
BENCHMARK(BM_ImportAndRecalculateXLS)->Arg(65'535)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// The open and the recalculation as a whole process of their own, start-up included, as a
// converter is timed: the child (this program with --open-and-recalculate) exits once the
// results are in, so no closing is counted.
void BM_OpenAndRecalculateXLSProcess(benchmark::State& state)
{
    const QString path = workbook(int(state.range(0)));
    if (path.isEmpty()) {
        state.SkipWithError("perl with Spreadsheet::WriteExcel is missing");
        return;
    }
    QString figures;
    for (auto _ : state) {
        figures = plenarbench::childOutput(state, "--open-and-recalculate", path);
        if (figures.isNull())
            return;
    }
    state.counters["child peak RSS MB"] = figures.toDouble() / 1024.0;
}
BENCHMARK(BM_OpenAndRecalculateXLSProcess)->Arg(65'535)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// The child of BM_OpenAndRecalculateXLSProcess: prints its peak in kilobytes.
int openAndRecalculate(const QString& path)
{
    QVariantMap error;
    Ref<TSDocument> document = TSXLSLoader::documentWithPath(path, nullptr, &error);
    if (!document)
        return 1;
    document->firstSheet()->recalculate();
    std::printf("%ld", long(peakKilobytes(RUSAGE_SELF)));
    std::fflush(stdout);
    std::_Exit(0);
}

void BM_SsconvertXLSToCSV(benchmark::State& state)
{
    const QString path = workbook(int(state.range(0)));
    if (path.isEmpty()) {
        state.SkipWithError("perl with Spreadsheet::WriteExcel is missing");
        return;
    }
    const QString target = tempDir().filePath(QStringLiteral("out-%1.csv").arg(state.range(0)));
    plenarbench::runSsconvert(state, QStringLiteral("Gnumeric_stf:stf_csv"), path, target);
}
BENCHMARK(BM_SsconvertXLSToCSV)->Arg(65'535)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return plenarbench::runWithChildMode(argc, argv, "--open-and-recalculate", openAndRecalculate);
}
