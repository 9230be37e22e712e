// The metadata importer over a package of 10,000 and of 100,000 rows (five columns: distinct
// texts, a repeated text, numbers, formulas with text results, longer texts), run as an indexer
// runs it: plenar-importer-host loads the plug-in in a process of its own. Reports that
// process's peak resident memory (whole-process figure, the host's own few megabytes
// included) beside the time, and the size of the package's cell content.

#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "BenchFiles.h"

extern char** environ;

namespace {

QString package(int rows)
{
    const QString path = plenarbench::inputDir().filePath(QStringLiteral("importer-%1.plenar").arg(rows));
    if (QFileInfo::exists(path + QStringLiteral("/content.xml")))
        return path;
    QProcess make;
    make.start(QStringLiteral(PLENAR_MAKE_INDEXED_WORKBOOK), {path, QStringLiteral("--rows"), QString::number(rows)});
    if (!make.waitForFinished(-1) || make.exitCode() != 0)
        return {};
    return path;
}

// Runs the host over the package; its peak resident size in kilobytes, or -1.
long runHost(const QByteArray& path)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const char* host = PLENAR_IMPORTER_HOST;
    char* const arguments[] = {const_cast<char*>(host), const_cast<char*>(path.constData()), nullptr};
    pid_t child = 0;
    const int spawned = posix_spawn(&child, host, &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss;
}

void BM_ImportPackage(benchmark::State& state)
{
    const int rows = int(state.range(0));
    const QString path = package(rows);
    if (path.isEmpty()) {
        state.SkipWithError("the package could not be written");
        return;
    }
    const QByteArray file = QFile::encodeName(path);
    long peak = 0;
    for (auto _ : state) {
        const long kilobytes = runHost(file);
        if (kilobytes < 0) {
            state.SkipWithError("the import failed");
            return;
        }
        peak = std::max(peak, kilobytes);
    }
    state.counters["peak_MB"] = double(peak) / 1024.0;
    state.counters["content_MB"] = double(QFileInfo(path + QStringLiteral("/content.xml")).size()) / (1024.0 * 1024.0);
    state.counters["rows"] = rows;
}

} // namespace

BENCHMARK(BM_ImportPackage)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
