// CSV import of a generated file of 10 columns (about 100 bytes a row: 100 MB at a million
// rows), and in the same run the peer Gnumeric (ssconvert) converting the same file to
// .gnumeric; then the import dialog's preview of ten rows of each file. Peak memory: run
// under /usr/bin/time -v, one benchmark at a time (--benchmark_filter), or read the counters
// (this process's and the largest child's).
#include "TSCSVLoader.h"
#include "TSCSVSettings.h"
#include "TSDocument.h"
#include "TSSheet.h"
#include "UserDefaults.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include "BenchFiles.h"
#include "BenchInputs.h"
#include "QtBenchMain.h"
#include "SsconvertRun.h"

namespace {

using plenarbench::peakKilobytes;
using plenarbench::csvFile;
using plenarbench::plainCsvFile;
using plenarbench::tempDir;

// Opens the file once per iteration, with the comma as separator and UTF-8.
void importCsv(benchmark::State& state, const QString& path)
{
    UserDefaults::standard().setValue(TSUserDefaultsCSVSeparator, QStringLiteral(","));
    UserDefaults::standard().setValue(TSUserDefaultsCSVEncoding, qint64(4));
    for (auto _ : state) {
        Ref<TSDocument> document = TSCSVLoader::documentWithPath(path, nullptr, -1);
        if (!document || document->firstSheet()->usedRows() != state.range(0)) {
            state.SkipWithError("the file did not load");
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

void BM_ImportCSV(benchmark::State& state)
{
    importCsv(state, csvFile(int(state.range(0))));
}
BENCHMARK(BM_ImportCSV)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_ImportPlainCSV(benchmark::State& state)
{
    importCsv(state, plainCsvFile(int(state.range(0))));
}
BENCHMARK(BM_ImportPlainCSV)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// What the import dialog reads on each change of its settings: the first ten rows. The two
// sizes take the same time when nothing past the shown rows is read or decoded.
void BM_PreviewCSV(benchmark::State& state)
{
    const QString path = csvFile(int(state.range(0)));
    UserDefaults::standard().setValue(TSUserDefaultsCSVSeparator, QStringLiteral(","));
    UserDefaults::standard().setValue(TSUserDefaultsCSVEncoding, qint64(4));
    for (auto _ : state) {
        Ref<TSDocument> document = TSCSVLoader::documentWithPath(path, nullptr, 10);
        if (!document || document->firstSheet()->usedRows() != 10) {
            state.SkipWithError("the preview did not load");
            return;
        }
        document->close();
    }
    state.counters["MB"] = double(QFile(path).size()) / 1e6;
}
BENCHMARK(BM_PreviewCSV)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SsconvertToGnumeric(benchmark::State& state)
{
    plenarbench::runSsconvert(state, QStringLiteral("Gnumeric_XmlIO:sax"), csvFile(int(state.range(0))),
                              tempDir().filePath(QStringLiteral("out-%1.gnumeric").arg(state.range(0))));
}
BENCHMARK(BM_SsconvertToGnumeric)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

constexpr int Columns = 10;

// Rows × 10 columns: numbers, or a number in A and nine formulas =A<row>+1.
QString perCellFile(int rows, bool formulas)
{
    const QString path = plenarbench::inputDir().filePath(QStringLiteral("cells-%1-%2.csv").arg(rows).arg(formulas ? "formulas" : "numbers"));
    if (QFile::exists(path))
        return path;
    QByteArray content;
    content.reserve(qsizetype(rows) * 100);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < Columns; ++c) {
            if (c > 0)
                content += ',';
            content += formulas && c > 0 ? "=A" + QByteArray::number(r + 1) + "+1" : QByteArray::number(r * 0.25 + c);
        }
        content += '\n';
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return QString();
    return path;
}

// What one cell costs once its file is open, in a fresh process (this program with
// --open-csv); subtract the one-row figures for the fixed part of a workbook.
void BM_OpenCSVPerCell(benchmark::State& state)
{
    const int rows = int(state.range(0));
    const QStringList figures = plenarbench::openFiguresOfChild(state, "--open-csv", perCellFile(rows, state.range(1) != 0));
    plenarbench::setPerCellCounters(state, figures, double(rows) * Columns);
}
BENCHMARK(BM_OpenCSVPerCell)
    ->ArgsProduct({{1, 10'000, 100'000}, {0, 1}})
    ->ArgNames({"rows", "formulas"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The child of BM_OpenCSVPerCell: opens the file with the comma and UTF-8 and prints what it
// cost.
int openCsvAndReport(const QString& path)
{
    QTemporaryDir preferences;
    UserDefaults::setStoragePath(preferences.filePath(QStringLiteral("defaults")));
    UserDefaults::standard().setValue(TSUserDefaultsCSVSeparator, QStringLiteral(","));
    UserDefaults::standard().setValue(TSUserDefaultsCSVEncoding, qint64(4));
    // Held until the process ends, so that what it keeps is measured.
    Ref<TSDocument> read;
    return plenarbench::reportOpen([&] {
        read = TSCSVLoader::documentWithPath(path, nullptr, -1);
        return bool(read);
    });
}

} // namespace

int main(int argc, char** argv)
{
    return plenarbench::runWithChildMode(argc, argv, "--open-csv", openCsvAndReport);
}
