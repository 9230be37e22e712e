#pragma once

// The main of benchmarks that need a QApplication: the offscreen platform unless one is
// chosen, and user defaults in a private folder, so that no run reads or changes the user's.

#include "BenchFiles.h"
#include "UserDefaults.h"

#include <QApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace plenarbench {

inline int runWithApplication(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir preferences;
    UserDefaults::setStoragePath(preferences.filePath(QStringLiteral("defaults")));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// For figures of a process of its own: what this program prints when run again as a child
// with `flag` and `path`; null, with the benchmark skipped, when the child fails.
inline QString childOutput(benchmark::State& state, const char* flag, const QString& path)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(flag), path});
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        state.SkipWithError("the child process failed");
        return QString();
    }
    return QString::fromUtf8(child.readAllStandardOutput());
}

// The figures of a child that opened `path` (reportOpen): processor seconds, then the peak
// and the kept resident bytes the open added; empty when the child failed.
inline QStringList openFiguresOfChild(benchmark::State& state, const char* flag, const QString& path)
{
    QStringList figures;
    for (auto _ : state) {
        const QString output = childOutput(state, flag, path);
        if (output.isNull())
            return {};
        figures = output.split(u' ');
    }
    return figures.size() == 3 ? figures : QStringList();
}

// What one of the `cells` of an opened file costs; subtract a one-row file's figures for the
// fixed part of a workbook.
inline void setPerCellCounters(benchmark::State& state, const QStringList& figures, double cells)
{
    if (figures.size() < 3)
        return;
    state.counters["open_cpu_s"] = figures[0].toDouble();
    state.counters["peak_B_per_cell"] = figures[1].toDouble() / cells;
    state.counters["kept_B_per_cell"] = figures[2].toDouble() / cells;
    state.counters["peak_MB"] = figures[1].toDouble() / 1e6;
}

// The child's side: opens a file with `open` and prints the figures openFiguresOfChild reads.
// The process ends there: closing would only measure the allocator.
inline int reportOpen(const std::function<bool()>& open)
{
    resetPeak();
    const double base = currentResident();
    const double cpu = threadSeconds();
    const bool opened = open();
    const double seconds = threadSeconds() - cpu;
    const double peak = peakResident() - base;
    const double kept = currentResident() - base;
    if (!opened)
        return 1;
    std::printf("%f %.0f %.0f", seconds, peak, kept);
    std::fflush(stdout);
    std::_Exit(0);
}

// The main of a benchmark program that is its own child: `flag <path>` runs `child` alone,
// offscreen with no widgets (a headless open needs fonts, not a style), and anything else the
// benchmarks.
inline int runWithChildMode(int argc, char** argv, const char* flag, int (*child)(const QString& path))
{
    if (argc == 3 && std::strcmp(argv[1], flag) == 0) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        return child(QString::fromLocal8Bit(argv[2]));
    }
    return runWithApplication(argc, argv);
}

} // namespace plenarbench

#define PLENAR_BENCHMARK_APPLICATION_MAIN()                                                        \
    int main(int argc, char** argv)                                                                \
    {                                                                                              \
        return plenarbench::runWithApplication(argc, argv);                                        \
    }
