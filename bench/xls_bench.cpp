#include "TSXLSCellRecords.h"
#include "TSXLSGlobalsHandler.h"
#include "TSXLSReader.h"
#include "TSXLSSheetHandler.h"
#include "TSXLSSheetRecords.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <vector>

// Walking every record of a workbook written by Spreadsheet::WriteExcel: 10 columns, eight of
// numbers and two of texts (one text per row unique, so the shared-string table is large
// and runs through many CONTINUE records), at 6,553 and 65,535 rows. Each walk opens the
// compound document, reads the globals with the shared strings and the sheet, and reads the
// value of every cell.

namespace {

const char* WriterScript = R"(
use strict;
use Spreadsheet::WriteExcel;
my ($path, $rows) = @ARGV;
my $workbook = Spreadsheet::WriteExcel->new($path) or die "cannot create $path";
my $sheet = $workbook->add_worksheet('Data');
for my $row (0 .. $rows - 1) {
    for my $column (0 .. 7) {
        $sheet->write_number($row, $column, $row * 10 + $column + 0.25);
    }
    $sheet->write_string($row, 8, "Row $row");
    $sheet->write_string($row, 9, 'same text');
}
$workbook->close() or die "cannot write $path";
)";

// The workbook of `rows` rows, made once per size.
const QByteArray& workbook(int rows)
{
    static QTemporaryDir folder;
    static std::map<int, QByteArray> made;
    auto found = made.find(rows);
    if (found != made.end())
        return found->second;
    const QString path = folder.filePath(QStringLiteral("bench_%1.xls").arg(rows));
    QProcess perl;
    perl.start(QStringLiteral("perl"), {QStringLiteral("-e"), QString::fromLatin1(WriterScript), path, QString::number(rows)});
    perl.waitForFinished(-1);
    QFile file(path);
    QByteArray bytes;
    if (perl.exitCode() == 0 && file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    return made.emplace(rows, bytes).first->second;
}

struct Globals : TSXLSGlobalsHandler {
    std::vector<TSXLSBoundsheetRecord> sheets;
    qsizetype strings = 0;
    void handleBoundsheet(const TSXLSBoundsheetRecord& record) override { sheets.push_back(record); }
    void handleSharedStrings(const QStringList& table) override { strings += table.size(); }
};

struct Cells : TSXLSSheetHandler {
    qint64 records = 0;
    qint64 cells = 0;
    double sum = 0;
    void handleRecord(const TSXLSRecord&) override { ++records; }
    void handleNumber(const TSXLSNumberRecord& record) override
    {
        sum += record.doubleValue() + record.rowIndex() + record.columnIndex() + record.xfIndex();
        ++cells;
    }
    void handleLabelSst(const TSXLSLabelSstRecord& record) override
    {
        sum += record.SstIndex() + record.rowIndex() + record.columnIndex() + record.xfIndex();
        ++cells;
    }
    void handleRow(const TSXLSRowRecord& record) override { sum += record.rowHeight(); }
};

void BM_WalkWorkbookRecords(benchmark::State& state)
{
    const QByteArray& bytes = workbook(int(state.range(0)));
    if (bytes.isEmpty()) {
        state.SkipWithError("Spreadsheet::WriteExcel (libspreadsheet-writeexcel-perl) could not write the workbook");
        return;
    }
    qint64 records = 0, cells = 0;
    for (auto _ : state) {
        TSXLSReader reader(bytes);
        Globals globals;
        reader.readGlobals(globals);
        Cells sheet;
        for (const TSXLSBoundsheetRecord& boundsheet : globals.sheets)
            reader.readSheet(boundsheet, sheet);
        benchmark::DoNotOptimize(sheet.sum);
        benchmark::DoNotOptimize(globals.strings);
        records = sheet.records;
        cells = sheet.cells;
    }
    state.counters["records"] = double(records);
    state.counters["cells"] = double(cells);
    state.counters["file MB"] = double(bytes.size()) / 1e6;
    state.SetItemsProcessed(state.iterations() * cells);
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

} // namespace

BENCHMARK(BM_WalkWorkbookRecords)->Arg(6'553)->Arg(65'535)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
