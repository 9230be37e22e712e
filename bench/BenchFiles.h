#pragma once

// What the file benchmarks share: one temporary folder per benchmark program for the
// generated inputs, and the process's peak memory.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <malloc.h>
#include <sys/resource.h>

#include <cstddef>
#include <ctime>
#include <fstream>
#include <string>

// Present where the program's heap is mimalloc's or a sanitizer's (see liveHeapBytes).
extern "C" {
struct mi_heap_s;
struct mi_heap_area_s;
void mi_collect(bool force) __attribute__((weak));
mi_heap_s* mi_heap_get_backing() __attribute__((weak));
bool mi_heap_visit_blocks(const mi_heap_s* heap, bool visitAllBlocks,
                          bool (*visitor)(const mi_heap_s*, const mi_heap_area_s*, void*, size_t, void*),
                          void* argument) __attribute__((weak));
size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));
}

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

// A line of /proc/self/status in bytes ("VmHWM:", the resident high-water mark, or
// "VmRSS:", the resident size now).
inline double residentBytes(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::stod(line.substr(std::char_traits<char>::length(key))) * 1024.0;
    return 0.0;
}
inline double peakResident() { return residentBytes("VmHWM:"); }
inline double currentResident() { return residentBytes("VmRSS:"); }

// The bytes of the blocks the program holds now, whatever the allocator keeps for reuse: what
// a finished job still holds shows here, while the resident size also counts the pages the
// allocator has not handed back yet and the library code the job was first to run. With
// mimalloc the forced collection first takes in what finished threads left; the count is of
// the main thread's heap, so blocks a running thread holds are not in it.
inline double liveHeapBytes()
{
    if (__sanitizer_get_current_allocated_bytes)
        return double(__sanitizer_get_current_allocated_bytes());
    if (mi_collect && mi_heap_get_backing && mi_heap_visit_blocks) {
        mi_collect(true);
        size_t bytes = 0;
        mi_heap_visit_blocks(mi_heap_get_backing(), true,
                             [](const mi_heap_s*, const mi_heap_area_s*, void* block, size_t size, void* sum) {
                                 if (block)
                                     *static_cast<size_t*>(sum) += size;
                                 return true;
                             },
                             &bytes);
        return double(bytes);
    }
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd);
}

// Sets the resident high-water mark back to the current size.
inline void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The processor time of this thread in seconds: on a busy machine it varies less than
// the wall time.
inline double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Peak resident size in kilobytes of RUSAGE_SELF or RUSAGE_CHILDREN.
inline long peakKilobytes(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_maxrss;
}

} // namespace plenarbench
