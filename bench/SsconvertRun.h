#pragma once

// Runs the peer Gnumeric's ssconvert over a file for each benchmark iteration, with its peak
// memory (from /usr/bin/time around it: a child forked from the benchmark starts with the
// benchmark's memory counted), its processor time (the benchmark's own CPU column does not
// see a child's) and its first warning as the label.

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace plenarbench {

inline void runSsconvert(benchmark::State& state, const QString& exportType, const QString& source, const QString& target)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("ssconvert"));
    if (program.isEmpty()) {
        state.SkipWithError("ssconvert (Debian gnumeric) is not installed");
        return;
    }
    const QString time = QStandardPaths::findExecutable(QStringLiteral("time"), {QStringLiteral("/usr/bin")});
    QStringList arguments{QStringLiteral("--export-type=") + exportType, source, target};
    QString command = program;
    if (!time.isEmpty()) {
        arguments.prepend(program);
        arguments = QStringList{QStringLiteral("-f"), QStringLiteral("peak-kB %M")} + arguments;
        command = time;
    }
    const auto childSeconds = [] {
        rusage usage{};
        getrusage(RUSAGE_CHILDREN, &usage);
        return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    };
    const double before = childSeconds();
    QString errors;
    for (auto _ : state) {
        QProcess process;
        process.start(command, arguments);
        if (!process.waitForFinished(-1) || process.exitCode() != 0) {
            state.SkipWithError("ssconvert failed");
            return;
        }
        errors = QString::fromUtf8(process.readAllStandardError());
    }
    state.counters["rows/s"] = benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peer CPU s"] = benchmark::Counter(childSeconds() - before, benchmark::Counter::kAvgIterations);
    const qsizetype peak = errors.lastIndexOf(QStringLiteral("peak-kB "));
    if (peak >= 0)
        state.counters["peak RSS MB"] = errors.mid(peak + 8).trimmed().toDouble() / 1024.0;
    // Its warnings (a file larger than a sheet, for one) say what the time covers.
    const QString warning = errors.left(peak >= 0 ? peak : errors.size()).trimmed().section(u'\n', 0, 0);
    if (!warning.isEmpty())
        state.SetLabel(warning.left(100).toStdString());
}

} // namespace plenarbench
