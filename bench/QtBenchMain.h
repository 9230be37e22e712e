#pragma once

// The main of benchmarks that need a QApplication: the offscreen platform unless one is
// chosen, and user defaults in a private folder, so that no run reads or changes the user's.

#include "UserDefaults.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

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

} // namespace plenarbench

#define PLENAR_BENCHMARK_APPLICATION_MAIN()                                                        \
    int main(int argc, char** argv)                                                                \
    {                                                                                              \
        return plenarbench::runWithApplication(argc, argv);                                        \
    }
