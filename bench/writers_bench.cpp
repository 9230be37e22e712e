// Opening a file and writing it again, each in a fresh process of its own (this program run
// with --convert IN OUT): CSV to CSV, CSV to .ods, CSV to .xls, .ods to .xls and CSV to the
// native package, at two sizes so that growth shows as a ratio. The child reports the open's
// and the write's times, the resident high-water mark after the open, what the write adds to
// it, the heap the write leaves held once the writer is gone (kept_MB) and what it leaves
// resident (resident_kept_MB: that also counts freed pages the allocator keeps for the next
// allocation and library code first run by the writer, and varies by some megabytes from run
// to run). The same file is then written once more: what that second write leaves held
// (again_kept_MB) is what a cache grows by per write, the first write's figure also holds
// what is made once per process. bench/compare_with_libreoffice.sh runs the same children
// (with --once: one write, as LibreOffice's conversion makes) side by side with LibreOffice
// converting the same files.

#include "TSCSVExporter.h"
#include "TSCSVLoader.h"
#include "TSCSVSettings.h"
#include "TSDocument.h"
#include "TSODFExporter.h"
#include "TSSheet.h"
#include "TSXLSExporter.h"
#include "UserDefaults.h"

#include <QDir>
#include <QFileInfo>
#include <QApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "BenchFiles.h"
#include "BenchInputs.h"
#include "QtBenchMain.h"

namespace {

using plenarbench::currentResident;
using plenarbench::liveHeapBytes;
using plenarbench::peakResident;
using plenarbench::resetPeak;

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void useCommaAndUtf8()
{
    UserDefaults::standard().setValue(TSUserDefaultsCSVSeparator, QStringLiteral(","));
    UserDefaults::standard().setValue(TSUserDefaultsCSVEncoding, qint64(4));
}

Ref<TSDocument> openFile(const QString& path)
{
    if (path.endsWith(QLatin1String(".csv")))
        return TSCSVLoader::documentWithPath(path, nullptr, -1);
    QVariantMap error;
    return TSDocument::documentAtPath(path, QString(), nullptr, &error);
}

bool writeFile(TSDocument* document, const QString& path)
{
    QVariantMap error;
    const QString suffix = QFileInfo(path).suffix();
    if (suffix == QLatin1String("csv"))
        return TSCSVExporter::exportSheet(document->firstSheet(), path, nullptr);
    if (suffix == QLatin1String("ods"))
        return TSODFExporter::exportDocument(document, path, nullptr, &error);
    if (suffix == QLatin1String("xls"))
        return TSXLSExporter::exportDocument(document, path, nullptr, &error);
    return document->writeToPath(path, QString(), false, nullptr, &error);
}

// The child: opens `from`, writes `to` and prints the open's and the write's seconds, the
// peak after the open, what the write adds to that peak, the heap it leaves held, what it
// leaves resident and the heap a second write leaves held, the last five in bytes. `once`
// leaves the second write out (its figure is then 0), so that the whole process opens and
// writes once, as a converting peer does.
int convert(const QString& from, const QString& to, bool once)
{
    QTemporaryDir preferences;
    UserDefaults::setStoragePath(preferences.filePath(QStringLiteral("defaults")));
    useCommaAndUtf8();
    auto start = std::chrono::steady_clock::now();
    Ref<TSDocument> document = openFile(from);
    const double open = secondsSince(start);
    if (!document)
        return 1;
    const double openPeak = peakResident();
    const double heldOpened = liveHeapBytes();
    const double opened = currentResident();
    resetPeak();
    start = std::chrono::steady_clock::now();
    if (!writeFile(document.get(), to))
        return 2;
    const double write = secondsSince(start);
    const double writePeak = peakResident() - opened;
    const double kept = liveHeapBytes() - heldOpened;
    const double residentKept = currentResident() - opened;
    const double heldWritten = liveHeapBytes();
    if (!once && !writeFile(document.get(), to))
        return 2;
    const double keptAgain = once ? 0.0 : liveHeapBytes() - heldWritten;
    std::printf("%f %f %.0f %.0f %.0f %.0f %.0f\n", open, write, openPeak, writePeak, kept, residentKept, keptAgain);
    std::fflush(stdout);
    // The process ends here: closing would only measure the allocator.
    std::_Exit(0);
}

// Runs the child over one input and reports its figures.
void runConversion(benchmark::State& state, const QString& from, const QString& suffix)
{
    if (from.isEmpty()) {
        state.SkipWithError("the input could not be made");
        return;
    }
    const QString to = plenarbench::tempDir().filePath(QStringLiteral("out-%1.%2").arg(state.range(0)).arg(suffix));
    QStringList figures;
    for (auto _ : state) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--convert"), from, to});
        if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
            state.SkipWithError("the conversion failed");
            return;
        }
        figures = QString::fromUtf8(child.readAllStandardOutput()).trimmed().split(u' ');
        QDir(to).removeRecursively();
        QFile::remove(to);
    }
    if (figures.size() < 7)
        return;
    state.counters["open_s"] = figures[0].toDouble();
    state.counters["write_s"] = figures[1].toDouble();
    state.counters["open_peak_MB"] = figures[2].toDouble() / 1e6;
    state.counters["write_adds_MB"] = figures[3].toDouble() / 1e6;
    state.counters["kept_MB"] = figures[4].toDouble() / 1e6;
    state.counters["resident_kept_MB"] = figures[5].toDouble() / 1e6;
    state.counters["again_kept_MB"] = figures[6].toDouble() / 1e6;
}

// The mixed CSV as an .ods package of our own writing.
QString mixedOds(int rows)
{
    const QString path = plenarbench::inputDir().filePath(QStringLiteral("mixed-%1.ods").arg(rows));
    if (QFile::exists(path))
        return path;
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--convert"), plenarbench::csvFile(rows), path});
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        return {};
    return path;
}

void BM_OpenAndWriteCSV(benchmark::State& state)
{
    runConversion(state, plenarbench::plainCsvFile(int(state.range(0))), QStringLiteral("csv"));
}
BENCHMARK(BM_OpenAndWriteCSV)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_OpenCSVAndSavePackage(benchmark::State& state)
{
    runConversion(state, plenarbench::plainCsvFile(int(state.range(0))), QStringLiteral("plenar"));
}
BENCHMARK(BM_OpenCSVAndSavePackage)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_OpenCSVAndExportODS(benchmark::State& state)
{
    runConversion(state, plenarbench::plainCsvFile(int(state.range(0))), QStringLiteral("ods"));
}
BENCHMARK(BM_OpenCSVAndExportODS)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// An Excel sheet holds 65,536 rows: the larger size writes that many and warns of the rest.
void BM_OpenCSVAndExportXLS(benchmark::State& state)
{
    runConversion(state, plenarbench::plainCsvFile(int(state.range(0))), QStringLiteral("xls"));
}
BENCHMARK(BM_OpenCSVAndExportXLS)->Arg(6'500)->Arg(65'000)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_OpenODSAndExportXLS(benchmark::State& state)
{
    runConversion(state, mixedOds(int(state.range(0))), QStringLiteral("xls"));
}
BENCHMARK(BM_OpenODSAndExportXLS)->Arg(6'500)->Arg(65'000)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// Writes the inputs the comparison script runs into `folder`.
int makeInputs(const QString& folder)
{
    qputenv("PLENAR_BENCH_INPUTS", QFile::encodeName(folder));
    for (const int rows : {100'000, 1'000'000})
        if (plenarbench::plainCsvFile(rows).isEmpty())
            return 1;
    if (plenarbench::csvFile(100'000).isEmpty() || mixedOds(100'000).isEmpty())
        return 1;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const bool once = argc == 5 && std::strcmp(argv[4], "--once") == 0;
    if ((argc == 4 || once) && std::strcmp(argv[1], "--convert") == 0) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // A widget application, as the program is: the package's preview is drawn by a view.
        QApplication app(argc, argv);
        return convert(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), once);
    }
    if (argc == 3 && std::strcmp(argv[1], "--make-inputs") == 0) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        return makeInputs(QString::fromLocal8Bit(argv[2]));
    }
    return plenarbench::runWithApplication(argc, argv);
}
