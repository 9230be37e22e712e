#pragma once

// What the file benchmarks share: one temporary folder per benchmark program for the
// generated inputs, and the process's peak memory.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <sys/resource.h>

namespace plenarbench {

inline QTemporaryDir& tempDir()
{
    static QTemporaryDir dir;
    return dir;
}

// Where generated inputs go: the folder PLENAR_BENCH_INPUTS names keeps them from one run to
// the next (some take a minute to make), else the run's temporary folder.
inline QDir inputDir()
{
    const QString kept = qEnvironmentVariable("PLENAR_BENCH_INPUTS");
    if (!kept.isEmpty() && QDir().mkpath(kept))
        return QDir(kept);
    return QDir(tempDir().path());
}

// The input `name` in inputDir(), written by the Perl program `script` with the arguments
// path and rows unless it is there already; empty when perl (or its module) failed.
inline QString perlWrittenInput(const QString& name, const char* script, int rows)
{
    const QString path = inputDir().filePath(name);
    if (QFile::exists(path))
        return path;
    QProcess perl;
    perl.start(QStringLiteral("perl"), {QStringLiteral("-e"), QString::fromUtf8(script), path, QString::number(rows)});
    if (!perl.waitForFinished(-1) || perl.exitCode() != 0 || !QFile::exists(path))
        return {};
    return path;
}

// Peak resident size in kilobytes of RUSAGE_SELF or RUSAGE_CHILDREN.
inline long peakKilobytes(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_maxrss;
}

} // namespace plenarbench
