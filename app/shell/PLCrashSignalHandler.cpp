/*
 * Writes a crash report from inside a signal handler, using only buffers filled beforehand.
 * install() prepares the path, the separator and the alternate stack before it sets the handlers,
 * because a signal may arrive as soon as the first one is in place. handleSignal() appends the
 * report and raises the signal again with its default action. uninstall() puts back the actions
 * that the first install() saved.
 */
#include "PLCrashSignalHandler.h"

#include "PLCrashLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int Signals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
// Must keep the order of Signals: the handler uses one index for both.
constexpr const char* SignalNames[] = {"SIGSEGV", "SIGBUS", "SIGILL", "SIGFPE", "SIGABRT"};
constexpr std::size_t SignalCount = sizeof(Signals) / sizeof(Signals[0]);
constexpr int MaximumFrames = 64;

// Everything the handler needs, ready before any crash.
char logPath[4096];
char separator[32];
std::size_t separatorLength = 0;
struct sigaction previous[SignalCount];
bool installed = false;
// Large enough for backtrace() and a frame of ours.
alignas(16) char alternateStack[64 * 1024];

void writeText(int fd, const char* text, std::size_t length)
{
    // write() may take only part of the text, so the rest is tried again; an error or no progress
    // gives up instead of looping for ever.
    while (length > 0) {
        const ssize_t written = write(fd, text, length);
        if (written <= 0)
            return;
        text += written;
        length -= std::size_t(written);
    }
}

void writeText(int fd, const char* text)
{
    writeText(fd, text, std::strlen(text));
}

// Formats by hand, as printf is not async-signal-safe. Digits come out last first and are then
// reversed: 305 is stored as 5, 0, 3. The loop runs at least once, so 0 gives "0".
void writeNumber(int fd, long long value)
{
    char digits[24];
    int n = 0;
    const bool negative = value < 0;
    // Negating in unsigned arithmetic also works for the smallest long long, whose positive value
    // a long long cannot hold.
    unsigned long long rest = negative ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    do {
        digits[n++] = char('0' + rest % 10);
        rest /= 10;
    } while (rest > 0 && n < 23);
    if (negative)
        digits[n++] = '-';
    char reversed[24];
    for (int i = 0; i < n; ++i)
        reversed[i] = digits[n - 1 - i];
    writeText(fd, reversed, std::size_t(n));
}

void handleSignal(int signal)
{
    // Appending keeps earlier reports, and a new log is readable by its owner only. If the log
    // cannot be opened, the signal still takes its course below.
    const int fd = open(logPath, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd >= 0) {
        std::size_t index = 0;
        while (index < SignalCount && Signals[index] != signal)
            ++index;
        writeText(fd, separator, separatorLength);
        writeText(fd, "Process: Plenar [");
        writeNumber(fd, getpid());
        writeText(fd, "]\nTime: ");
        writeNumber(fd, static_cast<long long>(time(nullptr)));
        writeText(fd, "\nSignal: ");
        writeNumber(fd, signal);
        writeText(fd, " (");
        writeText(fd, index < SignalCount ? SignalNames[index] : "unknown");
        writeText(fd, ")\nBacktrace:\n");
        void* frames[MaximumFrames];
        const int count = backtrace(frames, MaximumFrames);
        backtrace_symbols_fd(frames, count, fd);
        close(fd);
    }
    // The signal ends the program as it would have without the handler.
    std::signal(signal, SIG_DFL);
    // The signal is blocked while its handler runs, so this one is delivered on return and meets
    // the default action.
    std::raise(signal);
}

} // namespace

bool PLCrashSignalHandler::install(const QString& path)
{
    // An absolute path stays right when the program later changes its working folder.
    const QByteArray encoded = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    // The limit leaves room for the closing zero: at most 4095 bytes fit.
    if (encoded.isEmpty() || std::size_t(encoded.size()) >= sizeof(logPath))
        return false;
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    std::memcpy(logPath, encoded.constData(), std::size_t(encoded.size()) + 1);
    const QByteArray mark = PLCrashLog::Separator.toUtf8();
    std::memcpy(separator, mark.constData(), std::size_t(mark.size()));
    separatorLength = std::size_t(mark.size());
    // The first backtrace() loads what it needs; in the handler it must not.
    void* warmUp[1];
    backtrace(warmUp, 1);

    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof(alternateStack);
    if (sigaltstack(&stack, nullptr) != 0)
        return false;
    struct sigaction action{};
    action.sa_handler = handleSignal;
    sigemptyset(&action.sa_mask);
    // The first flag selects the alternate stack, without which an overflowed stack would leave
    // the handler no room. The second restores the default action on entry, so the handler is not
    // entered again for the same signal.
    action.sa_flags = SA_ONSTACK | SA_RESETHAND;
    // A repeated install passes null, otherwise our own handler would overwrite the saved actions.
    for (std::size_t i = 0; i < SignalCount; ++i)
        if (sigaction(Signals[i], &action, installed ? nullptr : &previous[i]) != 0)
            return false;
    installed = true;
    return true;
}

void PLCrashSignalHandler::uninstall()
{
    if (!installed)
        return;
    for (std::size_t i = 0; i < SignalCount; ++i)
        sigaction(Signals[i], &previous[i], nullptr);
    installed = false;
}
