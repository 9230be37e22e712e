// OpenDocument import of a generated package of 100,000 rows × 10 columns (seven numbers and
// three texts a row, written the way LibreOffice writes cells), and in the same run the peer
// Gnumeric (ssconvert) converting the same package to CSV. Then, each open in a fresh process
// (this program with --open-ods): what a numeric constant and a formula cost once open, and
// what a sheet of styled but empty rows costs at 1,000 and 65,000 rows.
#include "ODLoader.h"
#include "TSDocument.h"
#include "TSSheet.h"
#include "ZIPArchive.h"
#include "ZIPEntry.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include "BenchFiles.h"
#include "QtBenchMain.h"
#include "SsconvertRun.h"

namespace {

using plenarbench::peakKilobytes;
using plenarbench::tempDir;

const char* const Namespaces =
    "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
    "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
    "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
    "xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\" office:version=\"1.3\"";

// The package at `path` with this content; empty when it could not be written.
QString writePackage(const QString& path, const QByteArray& content)
{
    const QByteArray manifest = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><manifest:manifest "
                                "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" manifest:version=\"1.3\">"
                                "<manifest:file-entry manifest:full-path=\"/\" manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\"/>"
                                "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>"
                                "</manifest:manifest>";
    Ref<ZIPArchive> archive = ZIPArchive::archiveForWriting(path);
    if (!archive)
        return {};
    archive->addEntry(makeRef<ZIPEntry>(QStringLiteral("mimetype"), QByteArray("application/vnd.oasis.opendocument.spreadsheet"), ZIPEntry::Stored));
    archive->addEntry(makeRef<ZIPEntry>(QStringLiteral("content.xml"), content));
    archive->addEntry(makeRef<ZIPEntry>(QStringLiteral("META-INF/manifest.xml"), manifest));
    return archive->save() ? path : QString();
}

QString odsFile(int rows)
{
    const QString path = plenarbench::inputDir().filePath(QStringLiteral("data-%1.ods").arg(rows));
    if (QFile::exists(path))
        return path;
    static const char* const words[] = {"alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel"};
    QByteArray content = QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content ") + Namespaces
        + "><office:automatic-styles><style:style style:name=\"co1\" style:family=\"table-column\">"
          "<style:table-column-properties style:column-width=\"2.258cm\"/></style:style>"
          "<style:style style:name=\"ro1\" style:family=\"table-row\"><style:table-row-properties "
          "style:row-height=\"0.452cm\" style:use-optimal-row-height=\"true\"/></style:style>"
          "</office:automatic-styles><office:body><office:spreadsheet><table:table table:name=\"Data\">"
          "<table:table-column table:style-name=\"co1\" table:number-columns-repeated=\"10\" "
          "table:default-cell-style-name=\"Default\"/>";
    content.reserve(qsizetype(rows) * 900);
    const auto number = [&](const QByteArray& value) {
        content += "<table:table-cell office:value-type=\"float\" office:value=\"" + value
            + "\"><text:p>" + value + "</text:p></table:table-cell>";
    };
    const auto text = [&](const QByteArray& value) {
        content += "<table:table-cell office:value-type=\"string\"><text:p>" + value
            + "</text:p></table:table-cell>";
    };
    for (int r = 0; r < rows; ++r) {
        content += "<table:table-row table:style-name=\"ro1\">";
        number(QByteArray::number(r));
        number(QByteArray::number(r * 0.37, 'f', 6));
        text(QByteArray(words[r % 8]) + '-' + QByteArray::number(r % 9973));
        number(QByteArray::number(r % 100));
        number(QByteArray::number(1000000 - r));
        number(QByteArray::number((r % 977) * 1.25, 'f', 2));
        text(QByteArray("text row ") + words[(r + 1) % 8]);
        number(QByteArray::number(r % 31));
        text(words[(r + 2) % 8]);
        number(QByteArray::number(r * 3));
        content += "</table:table-row>";
    }
    content += "<table:table-row table:style-name=\"ro1\" table:number-rows-repeated=\"" + QByteArray::number(1048576 - rows)
        + "\"><table:table-cell table:number-columns-repeated=\"1024\"/></table:table-row>"
          "</table:table></office:spreadsheet></office:body></office:document-content>";

    return writePackage(path, content);
}

void BM_ImportODS(benchmark::State& state)
{
    const QString path = odsFile(int(state.range(0)));
    for (auto _ : state) {
        Ref<TSDocument> document = ODLoader::documentWithPath(path, nullptr);
        // Checking the sheet's extent scans every cell: no part of the import.
        state.PauseTiming();
        if (!document || document->firstSheet()->usedRows() != state.range(0)
            || document->firstSheet()->usedColumns() != 10) {
            state.SkipWithError("the package did not load");
            return;
        }
        document->close();
        document = nullptr;
        state.ResumeTiming();
    }
    state.counters["package MB"] = double(QFile(path).size()) / 1e6;
    state.counters["rows/s"] = benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak RSS MB"] = double(peakKilobytes(RUSAGE_SELF)) / 1024.0;
}
BENCHMARK(BM_ImportODS)->Arg(100'000)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_SsconvertODSToCSV(benchmark::State& state)
{
    plenarbench::runSsconvert(state, QStringLiteral("Gnumeric_stf:stf_csv"), odsFile(int(state.range(0))),
                              tempDir().filePath(QStringLiteral("out-%1.csv").arg(state.range(0))));
}
BENCHMARK(BM_SsconvertODSToCSV)->Arg(100'000)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

constexpr int Columns = 10;

// Rows × 10 columns as LibreOffice writes them: numeric constants, or a number in A and
// nine formulas =A<row>+1.
QString perCellFile(int rows, bool formulas)
{
    const QString path = plenarbench::inputDir().filePath(QStringLiteral("cells-%1-%2.ods").arg(rows).arg(formulas ? "formulas" : "numbers"));
    if (QFile::exists(path))
        return path;
    QByteArray content = QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content ") + Namespaces
        + "><office:body><office:spreadsheet><table:table table:name=\"Data\">"
          "<table:table-column table:number-columns-repeated=\"10\"/>";
    content.reserve(qsizetype(rows) * 1200);
    for (int r = 0; r < rows; ++r) {
        content += "<table:table-row>";
        for (int c = 0; c < Columns; ++c) {
            const QByteArray value = QByteArray::number(r * 0.25 + c);
            if (formulas && c > 0)
                content += "<table:table-cell table:formula=\"of:=[.A" + QByteArray::number(r + 1) + "]+1\" office:value-type=\"float\" office:value=\""
                    + QByteArray::number(r * 0.25 + 1) + "\"><text:p>" + QByteArray::number(r * 0.25 + 1) + "</text:p></table:table-cell>";
            else
                content += "<table:table-cell office:value-type=\"float\" office:value=\"" + value + "\"><text:p>" + value + "</text:p></table:table-cell>";
        }
        content += "</table:table-row>";
    }
    content += "</table:table></office:spreadsheet></office:body></office:document-content>";
    return writePackage(path, content);
}

// A heading and a few values, then `rows` rows whose first 246 cells carry a background and
// nothing else, as a range formatted by hand is written, then the rest of the sheet.
QString styledRunFile(int rows)
{
    const QString path = plenarbench::inputDir().filePath(QStringLiteral("styled-%1.ods").arg(rows));
    if (QFile::exists(path))
        return path;
    const QByteArray content = QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content ") + Namespaces
        + "><office:automatic-styles><style:style style:name=\"ce1\" style:family=\"table-cell\">"
          "<style:table-cell-properties fo:background-color=\"#ffff99\" fo:border=\"0.06pt solid #000000\"/></style:style>"
          "</office:automatic-styles><office:body><office:spreadsheet><table:table table:name=\"Styled\">"
          "<table:table-column table:number-columns-repeated=\"1024\"/>"
          "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>Name</text:p></table:table-cell>"
          "<table:table-cell office:value-type=\"float\" office:value=\"42\"><text:p>42</text:p></table:table-cell>"
          "<table:table-cell table:number-columns-repeated=\"1022\"/></table:table-row>"
          "<table:table-row table:number-rows-repeated=\"" + QByteArray::number(rows) + "\">"
          "<table:table-cell table:style-name=\"ce1\" table:number-columns-repeated=\"246\"/>"
          "<table:table-cell table:number-columns-repeated=\"778\"/></table:table-row>"
          "<table:table-row table:number-rows-repeated=\"" + QByteArray::number(1048575 - rows) + "\">"
          "<table:table-cell table:number-columns-repeated=\"1024\"/></table:table-row>"
          "</table:table></office:spreadsheet></office:body></office:document-content>";
    return writePackage(path, content);
}

// What one cell costs once its package is open; subtract the one-row figures for the
// fixed part of a workbook.
void BM_OpenODSPerCell(benchmark::State& state)
{
    const int rows = int(state.range(0));
    const QStringList figures = plenarbench::openFiguresOfChild(state, "--open-ods", perCellFile(rows, state.range(1) != 0));
    plenarbench::setPerCellCounters(state, figures, double(rows) * Columns);
}
BENCHMARK(BM_OpenODSPerCell)
    ->ArgsProduct({{1, 10'000, 100'000}, {0, 1}})
    ->ArgNames({"rows", "formulas"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Styled empty rows cost their rows, not a cell per styled position: 1,000 and 65,000 of
// them about the same.
void BM_OpenStyledRunODS(benchmark::State& state)
{
    const QStringList figures = plenarbench::openFiguresOfChild(state, "--open-ods", styledRunFile(int(state.range(0))));
    if (figures.isEmpty())
        return;
    state.counters["open_cpu_s"] = figures[0].toDouble();
    state.counters["peak_MB"] = figures[1].toDouble() / 1e6;
    state.counters["kept_MB"] = figures[2].toDouble() / 1e6;
}
BENCHMARK(BM_OpenStyledRunODS)->Arg(1'000)->Arg(65'000)->ArgName("rows")->Unit(benchmark::kMillisecond)->Iterations(1);

// The child: opens the package and prints what it cost.
int openAndReport(const QString& path)
{
    // Held until the process ends, so that what it keeps is measured.
    Ref<TSDocument> read;
    return plenarbench::reportOpen([&] {
        read = ODLoader::documentWithPath(path, nullptr);
        return bool(read);
    });
}

} // namespace

int main(int argc, char** argv)
{
    return plenarbench::runWithChildMode(argc, argv, "--open-ods", openAndReport);
}
