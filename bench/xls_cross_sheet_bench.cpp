// Opening a workbook whose formulas mostly read other sheets, as real reports do: three data
// sheets of N rows and a summary sheet of N rows whose four formulas per row read single cells,
// row ranges and whole columns of the data sheets (with results cached, as Excel stores them).
// The figure to watch is how the time grows with N: it should grow in proportion.
#include "TSDocument.h"
#include "TSSheet.h"
#include "TSXLSLoader.h"

#include <QFile>
#include <QProcess>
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
my $cells = $summary->store_formula("='Data 1'!A1+'Data 2'!B1*'Data 3'!A1");
my $sum = $summary->store_formula("=SUM('Data 1'!A1:B1)+SUM('Data 2'!A1:B1)");
my $lookup = $summary->store_formula("=VLOOKUP(A1,'Data 3'!A1:B20,2,FALSE)");
my $count = $summary->store_formula("=COUNTIF('Data 1'!C1:C200,'Data 2'!C1)");
for my $row (0 .. $rows - 1) {
    my $n = $row + 1;
    my $m = $row + 20;
    my $k = $row + 200;
    $summary->repeat_formula($row, 0, $cells, undef, 'A1' => "A$n", 'B1' => "B$n", 'A1' => "A$n");
    $summary->repeat_formula($row, 1, $sum, undef, 'A1:B1' => "A$n:B$n", 'A1:B1' => "A$n:B$n");
    $summary->repeat_formula($row, 2, $lookup, undef, 'A1' => "A$n", 'A1:B20' => "A$n:B$m");
    $summary->repeat_formula($row, 3, $count, undef, 'C1:C200' => "C$n:C$k", 'C1' => "C$n");
}
$workbook->close();
)perl";

QString workbook(int rows)
{
    const QString path = plenarbench::inputDir().filePath(QStringLiteral("cross-sheet-%1.xls").arg(rows));
    if (QFile::exists(path))
        return path;
    QProcess perl;
    perl.start(QStringLiteral("perl"), {QStringLiteral("-e"), QString::fromUtf8(WriterScript), path, QString::number(rows)});
    if (!perl.waitForFinished(-1) || perl.exitCode() != 0)
        return {};
    return path;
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
BENCHMARK(BM_ImportCrossSheetFormulas)->Arg(1'000)->Arg(2'000)->Arg(4'000)->Arg(8'000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

PLENAR_BENCHMARK_APPLICATION_MAIN()
