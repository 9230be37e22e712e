#pragma once

// What the file benchmarks share: one temporary folder per benchmark program for the
// generated inputs, and the process's peak memory.

#include <QTemporaryDir>
#include <sys/resource.h>

namespace plenarbench {

inline QTemporaryDir& tempDir()
{
    static QTemporaryDir dir;
    return dir;
}

// Peak resident size in kilobytes of RUSAGE_SELF or RUSAGE_CHILDREN.
inline long peakKilobytes(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_maxrss;
}

} // namespace plenarbench
