#pragma once

#include <QString>

// Appends a report to the crash log when the program dies of a fatal signal (SIGSEGV, SIGBUS,
// SIGILL, SIGFPE, SIGABRT), then lets the signal end the program as it would have. The
// handler runs on a stack of its own, so a stack overflow is reported too, and writes with
// async-signal-safe calls only: the log's path and the report's fixed texts are prepared
// when it is installed.
//
// A report: the separator of PLCrashLog, then
//   Process: Plenar [pid]
//   Time: <seconds since 1970>
//   Signal: 11 (SIGSEGV)
//   Backtrace:
//   <one frame per line>
class PLCrashSignalHandler {
public:
    // Installs the handler for the log at `logPath` (its folder is made); false when the
    // folder cannot be made or the handler cannot be installed.
    static bool install(const QString& logPath);
    // Restores the handlers that were there before.
    static void uninstall();
};
