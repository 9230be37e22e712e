#pragma once

// The main of benchmarks that need a QApplication: the offscreen platform unless one is
// chosen, and user defaults in a private folder, so that no run reads or changes the user's.

#include "UserDefaults.h"

#include <QApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstring>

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
