// CSV import of a generated file of 10 columns (about 100 bytes a row: 100 MB at a million
// rows), and in the same run the peer Gnumeric (ssconvert) converting the same file to
// .gnumeric. Peak memory: run under /usr/bin/time -v, one benchmark at a time
// (--benchmark_filter), or read the counters (this process's and the largest child's).
#include "TSCSVLoader.h"
#include "TSCSVSettings.h"
#include "TSDocument.h"
#include "TSSheet.h"
#include "UserDefaults.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <functional>
#include <sys/resource.h>
#include "BenchFiles.h"
#include "QtBenchMain.h"
#include "SsconvertRun.h"

namespace {

using plenarbench::peakKilobytes;
using plenarbench::tempDir;

// The input `name` in inputDir(), written row by row from `line` unless it is there already.
QString writtenInput(const QString& name, int rows, const std::function<QByteArray(int)>& line)
{
    const QString path = plenarbench::inputDir().filePath(name);
    if (QFile::exists(path))
        return path;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    QByteArray chunk;
    for (int r = 0; r < rows; ++r) {
        chunk += line(r);
        if (chunk.size() > (1 << 20)) {
            file.write(chunk);
            chunk.clear();
        }
    }
    file.write(chunk);
    return path;
}

const char* const words[] = {"alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel"};

// Numbers, decimals, words, a quoted field with a separator, a percentage and a formula-free
// mix, so that every kind of field the scanner knows is on every row.
QString csvFile(int rows)
{
    return writtenInput(QStringLiteral("data-%1.csv").arg(rows), rows, [](int r) {
        return QByteArray::number(r) + ',' + QByteArray::number(r * 0.37, 'f', 6) + ',' + words[r % 8] + '-'
               + QByteArray::number(r % 9973) + ",\"" + words[(r + 3) % 8] + ", " + words[(r + 5) % 8] + "\","
               + QByteArray::number(r % 100) + "%," + QByteArray::number(1000000 - r) + ','
               + QByteArray::number((r % 977) * 1.25, 'f', 2) + ",text row " + words[(r + 1) % 8] + ','
               + QByteArray::number(r % 31) + ",\"say \"\"" + words[(r + 2) % 8] + "\"\"\"\r\n";
    });
}

// Numbers and short texts only, five columns of each: the plain cells a data export is made of.
QString plainCsvFile(int rows)
{
    return writtenInput(QStringLiteral("plain-%1.csv").arg(rows), rows, [](int r) {
        return QByteArray::number(r) + ',' + words[r % 8] + ',' + QByteArray::number(r * 0.37, 'f', 2) + ",item "
               + QByteArray::number(r % 97) + ',' + QByteArray::number(1000000 - r) + ',' + words[(r + 3) % 8] + ','
               + QByteArray::number(r % 31) + ",code" + QByteArray::number(r % 13) + ','
               + QByteArray::number((r % 977) * 1.25, 'f', 2) + ',' + words[(r + 5) % 8] + "\r\n";
    });
}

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

void BM_SsconvertToGnumeric(benchmark::State& state)
{
    plenarbench::runSsconvert(state, QStringLiteral("Gnumeric_XmlIO:sax"), csvFile(int(state.range(0))),
                              tempDir().filePath(QStringLiteral("out-%1.gnumeric").arg(state.range(0))));
}
BENCHMARK(BM_SsconvertToGnumeric)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

} // namespace

PLENAR_BENCHMARK_APPLICATION_MAIN()
