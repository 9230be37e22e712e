#include "QtBenchMain.h"
#include "TSDocument.h"
#include "TSExpression.h"
#include "TSLocale.h"
#include "TSSheet.h"
#include "TSXLSCellRecords.h"
#include "TSXLSFormulaParser.h"
#include "TSXLSGlobalsHandler.h"
#include "TSXLSReader.h"
#include "TSXLSSheetHandler.h"
#include "TSXLSSheetRecords.h"
#include "UndoManager.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <vector>

// Walking every record of a workbook written by Spreadsheet::WriteExcel (xls_bench_workbook.pl
// here): 10 columns, eight of numbers and two of texts (one text per row unique, so the
// shared-string table is large and runs through many CONTINUE records), at 6,553 and 65,535
// rows. Each walk opens the compound document, reads the globals with the shared strings and
// the sheet, and reads the value of every cell. The formula walk does the same over a
// workbook with four formula columns of 65,535 rows and parses every formula into a tree on
// a new workbook.

namespace {

// The workbook of `rows` rows of that kind, made once per size; empty when perl or
// Spreadsheet::WriteExcel is missing.
const QByteArray& workbook(int rows, const QString& kind)
{
    static QTemporaryDir folder;
    static std::map<std::pair<int, QString>, QByteArray> made;
    auto found = made.find({rows, kind});
    if (found != made.end())
        return found->second;
    const QString path = folder.filePath(QStringLiteral("bench_%1_%2.xls").arg(kind).arg(rows));
    QProcess perl;
    perl.start(QStringLiteral("perl"), {QStringLiteral(PLENAR_SOURCE_DIR "/bench/xls_bench_workbook.pl"), path,
                                        QString::number(rows), kind});
    perl.waitForFinished(-1);
    QFile file(path);
    QByteArray bytes;
    if (perl.exitCode() == 0 && file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    return made.emplace(std::make_pair(rows, kind), bytes).first->second;
}

const char* const MissingWriter = "Spreadsheet::WriteExcel (libspreadsheet-writeexcel-perl) could not write the workbook";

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
    const QByteArray& bytes = workbook(int(state.range(0)), QStringLiteral("values"));
    if (bytes.isEmpty()) {
        state.SkipWithError(MissingWriter);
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

// The globals the formula parser needs, and the sheets.
struct FormulaGlobals : Globals {
    TSXLSFormulaParser& parser;
    explicit FormulaGlobals(TSXLSFormulaParser& parser) : parser(parser) {}
    void handleSupbook(const TSXLSSupbookRecord& record) override { parser.addSupbook(record); }
    void handleExternName(const TSXLSExternNameRecord& record) override { parser.addExternName(record); }
    void handleExternSheet(const TSXLSExternSheetRecord& record) override { parser.setExternSheet(record); }
    void handleName(const TSXLSNameRecord& record) override { parser.addName(record); }
};

struct Formulas : Cells {
    const TSXLSFormulaParser& parser;
    TSSheet* sheet;
    qint64 formulas = 0;
    qint64 parsed = 0;
    Formulas(const TSXLSFormulaParser& parser, TSSheet* sheet) : parser(parser), sheet(sheet) {}
    void handleFormula(const TSXLSFormulaRecord& record) override
    {
        ++formulas;
        Ref<TSExpression> tree = parser.parseTokens(record.formulaData(), record.formulaExtraData(),
                                                    {TSXLSBofRecord::BIFF8, sheet, record.columnIndex(), record.rowIndex()});
        parsed += tree ? 1 : 0;
    }
};

void BM_WalkWorkbookFormulas(benchmark::State& state)
{
    const QByteArray& bytes = workbook(int(state.range(0)), QStringLiteral("formulas"));
    if (bytes.isEmpty()) {
        state.SkipWithError(MissingWriter);
        return;
    }
    qint64 records = 0, formulas = 0, parsed = 0;
    for (auto _ : state) {
        UndoManager undo;
        auto document = makeRef<TSDocument>();
        document->setLocale(TSLocale::internalLocale());
        document->setUndoManager(&undo);
        TSXLSReader reader(bytes);
        TSXLSFormulaParser parser;
        FormulaGlobals globals(parser);
        reader.readGlobals(globals);
        std::vector<Ref<TSSheet>> sheets;
        for (const TSXLSBoundsheetRecord& boundsheet : globals.sheets) {
            sheets.push_back(makeRef<TSSheet>(boundsheet.sheetName()));
            document->addSheet(sheets.back().get());
        }
        for (size_t i = 0; i < sheets.size(); ++i) {
            Formulas sheet(parser, sheets[i].get());
            reader.readSheet(globals.sheets[i], sheet);
            benchmark::DoNotOptimize(sheet.sum);
            records = sheet.records;
            formulas = sheet.formulas;
            parsed = sheet.parsed;
        }
        state.PauseTiming();
        for (const Ref<TSSheet>& sheet : sheets)
            sheet->close();
        sheets.clear();
        document->close();
        document = nullptr;
        state.ResumeTiming();
    }
    state.counters["records"] = double(records);
    state.counters["formulas"] = double(formulas);
    state.counters["parsed"] = double(parsed);
    state.counters["file MB"] = double(bytes.size()) / 1e6;
    state.SetItemsProcessed(state.iterations() * formulas);
}

} // namespace

BENCHMARK(BM_WalkWorkbookRecords)->Arg(6'553)->Arg(65'535)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkWorkbookFormulas)->Arg(65'535)->Unit(benchmark::kMillisecond)->Iterations(3);

PLENAR_BENCHMARK_APPLICATION_MAIN()
