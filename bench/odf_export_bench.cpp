// OpenDocument export of a workbook of 100,000 × 10 numbers with 20 and with 5,000 distinct
// cell styles, side by side with Gnumeric's ssconvert writing the same workbook as .ods
// (from our package, so its time includes reading it); and of a sheet of a few cells whose
// formula reaches row 65,536.

#include "ODSpreadsheetDocument.h"
#include "TSCell.h"
#include "TSDocument.h"
#include "TSExprNumber.h"
#include "TSODFExporter.h"
#include "TSSheet.h"
#include "TSStyle.h"
#include "TSStyleManager.h"

#include <QColor>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "QtBenchMain.h"

namespace {

constexpr int Columns = 10;

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Numbers in every cell; the cells' styles differ in their background colour and cycle
// through `distinct` interned styles.
struct StyledWorkbook {
    Ref<TSDocument> document = makeRef<TSDocument>();

    StyledWorkbook(int rows, int distinct)
    {
        auto sheet = makeRef<TSSheet>(QStringLiteral("Data"));
        document->addSheet(sheet.get());
        sheet->setMaxRows(rows);
        std::vector<Ref<TSStyle>> styles;
        for (int i = 0; i < distinct; ++i) {
            Ref<TSStyle> style = sheet->defaultStyle()->convertStyleToBackgroundColor(
                QColor::fromRgb(QRgb(0x102030 + i * 97)));
            styles.push_back(document->styleManager()->addStyle(style.get()));
        }
        document->setLoading(true);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < Columns; ++c) {
                auto cell = makeRef<TSCell>(styles[std::size_t(r * Columns + c) % styles.size()].get());
                sheet->insertCell(cell.get(), c, r);
                cell->setExpression(TSExprNumber::numberWithDouble(r * 0.5 + c).get(), true);
                cell->recalculate(nullptr);
            }
        document->setLoading(false);
    }
    ~StyledWorkbook() { document->close(); }
};

void BM_ExportOpenDocument(benchmark::State& state)
{
    StyledWorkbook book(int(state.range(0)), int(state.range(1)));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("export.ods"));
    double build = 0;
    double save = 0;
    for (auto _ : state) {
        // The two halves of exportToPath: the writer's tables and styles, then its save, which
        // makes and writes the rows.
        auto start = std::chrono::steady_clock::now();
        auto exporter = makeRef<TSODFExporter>(book.document.get(), nullptr);
        Ref<ODSpreadsheetDocument> spreadsheet = exporter->spreadsheetDocument();
        build += seconds(start);
        start = std::chrono::steady_clock::now();
        if (!spreadsheet->saveDocumentToPath(path))
            state.SkipWithError("export failed");
        save += seconds(start);
    }
    state.counters["build_s"] = build / double(state.iterations());
    state.counters["save_s"] = save / double(state.iterations());
    state.counters["cells"] = double(state.range(0) * Columns);
    state.counters["package_kB"] = double(QFileInfo(path).size()) / 1024.0;
}
BENCHMARK(BM_ExportOpenDocument)
    ->Args({100'000, 20})
    ->Args({100'000, 5'000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// A few cells whose formula reaches the last row of an Excel 97 sheet, as a whole-column
// reference read from an .xls leaves it: the sheet holds 65,536 row slots, nearly all empty.
void BM_ExportFarReachingSheet(benchmark::State& state)
{
    Ref<TSDocument> document = makeRef<TSDocument>();
    auto sheet = makeRef<TSSheet>(QStringLiteral("Data"));
    document->addSheet(sheet.get());
    sheet->setMaxRows(65'536);
    for (int r = 0; r < 10; ++r)
        sheet->setCellContent(QString::number(r), 1, r);
    sheet->setCellContent(QStringLiteral("=SUM(B1:B65536)"), 0, 0);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("export.ods"));
    for (auto _ : state) {
        QVariantMap error;
        if (!TSODFExporter::exportDocument(document.get(), path, nullptr, &error))
            state.SkipWithError("export failed");
    }
    state.counters["row_slots"] = double(sheet->rows().size());
    state.counters["package_kB"] = double(QFileInfo(path).size()) / 1024.0;
    document->close();
}
BENCHMARK(BM_ExportFarReachingSheet)->Unit(benchmark::kMillisecond);

// ssconvert reading our package and writing its own .ods of the same workbook.
void BM_SsconvertWritesOpenDocument(benchmark::State& state)
{
    const QString ssconvert = QStandardPaths::findExecutable(QStringLiteral("ssconvert"));
    if (ssconvert.isEmpty()) {
        state.SkipWithError("ssconvert is not installed");
        return;
    }
    QTemporaryDir folder;
    const QString source = folder.filePath(QStringLiteral("source.ods"));
    {
        StyledWorkbook book(int(state.range(0)), int(state.range(1)));
        QVariantMap error;
        if (!TSODFExporter::exportDocument(book.document.get(), source, nullptr, &error)) {
            state.SkipWithError("export failed");
            return;
        }
    }
    const QString target = folder.filePath(QStringLiteral("ssconvert.ods"));
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        QProcess process;
        process.start(ssconvert, {QStringLiteral("-T"), QStringLiteral("Gnumeric_OpenCalc:odf"), source, target});
        if (!process.waitForFinished(-1) || process.exitCode() != 0)
            state.SkipWithError("ssconvert failed");
        state.SetIterationTime(seconds(start));
    }
    state.counters["cells"] = double(state.range(0) * Columns);
    state.counters["package_kB"] = double(QFileInfo(target).size()) / 1024.0;
}
BENCHMARK(BM_SsconvertWritesOpenDocument)
    ->Args({100'000, 20})
    ->Args({100'000, 5'000})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

PLENAR_BENCHMARK_APPLICATION_MAIN()
