// OpenDocument import of a generated package of 100,000 rows × 10 columns (seven numbers and
// three texts a row, written the way LibreOffice writes cells), and in the same run the peer
// Gnumeric (ssconvert) converting the same package to CSV.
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

} // namespace

PLENAR_BENCHMARK_APPLICATION_MAIN()
