// Opening a workbook whose formulas mostly read other sheets, as real reports do: three data
// sheets of N rows and a summary sheet of N rows whose four formulas per row read single cells,
// row ranges and whole columns of the data sheets (with results cached, as Excel stores them).
// The figure to watch is how the time grows with N: it should grow in proportion.
#include "TSDocument.h"
#include "TSSheet.h"
#include "TSXLSLoader.h"

#include <QFile>
#include <benchmark/benchmark.h>
#include "BenchFiles.h"
#include "QtBenchMain.h"

namespace {

const char* WriterScript = R"perl(
use strict;
use Spreadsheet::WriteExcel;
my ($path, $rows) = @ARGV;
my $workbook = Spreadsheet::WriteExcel->new($path) or die "cannot create $path";
my @data = map { $workbook->add_worksheet("Data $_") } (1 .. 3);
my $summary = $workbook->add_worksheet('Summary');
for my $row (0 .. $rows - 1) {
    for my $s (0 .. 2) {
        $data[$s]->write_number($row, 0, $row + $s);
        $data[$s]->write_number($row, 1, ($row * 7 + $s) % 101);
        $data[$s]->write_string($row, 2, "item " . ($row % 50));
    }
}
for my $row (0 .. $rows - 1) {
    my $n = $row + 1;
    my $m = $row + 20;
    my $k = $row + 200;
    $summary->write_formula($row, 0, "='Data 1'!A$n+'Data 2'!B$n*'Data 3'!A$n", $row);
    $summary->write_formula($row, 1, "=SUM('Data 1'!A$n:B$n)+SUM('Data 2'!A$n:B$n)", $row);
    $summary->write_formula($row, 2, "=VLOOKUP(A$n,'Data 3'!A$n:B$m,2,FALSE)", $row);
    $summary->write_formula($row, 3, "=COUNTIF('Data 1'!C$n:C$k,'Data 2'!C$n)", $row);
}
$workbook->close();
)perl";

QString workbook(int rows)
{
    return plenarbench::perlWrittenInput(QStringLiteral("cross-sheet-%1.xls").arg(rows), WriterScript, rows);
}

void BM_ImportCrossSheetFormulas(benchmark::State& state)
{
    const QString path = workbook(int(state.range(0)));
    if (path.isEmpty()) {
        state.SkipWithError("perl with Spreadsheet::WriteExcel (Debian libspreadsheet-writeexcel-perl) is missing");
        return;
    }
    for (auto _ : state) {
        QVariantMap error;
        Ref<TSDocument> document = TSXLSLoader::documentWithPath(path, nullptr, &error);
        if (!document || document->sheets().size() != 4) {
            state.SkipWithError("the workbook did not load");
            return;
        }
        state.PauseTiming();
        document->close();
        document = nullptr;
        state.ResumeTiming();
    }
    state.counters["MB"] = double(QFile(path).size()) / 1e6;
    state.counters["formulas/s"] = benchmark::Counter(4.0 * double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ImportCrossSheetFormulas)->Arg(1'000)->Arg(2'000)->Arg(4'000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

PLENAR_BENCHMARK_APPLICATION_MAIN()
