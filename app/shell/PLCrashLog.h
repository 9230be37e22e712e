#pragma once

#include <QDateTime>
#include <QString>

// The program's own crash log: the fatal-signal handler (PLCrashSignalHandler) appends one
// report per crash, each introduced by the separator, so the piece after the last separator
// is the newest report. It lives under the XDG state folder.
class PLCrashLog {
public:
    static inline const QString Separator = QStringLiteral("\n\n**********\n\n");
    // The user default of the moment the user last dealt with a report (seconds since 1970,
    // as a double: a float would keep only about two minutes of resolution).
    static inline const QString LastReportDateKey = QStringLiteral("PLCrashReportLastCrashReportDate");
    static inline const QString UnreadableReport = QStringLiteral("*** Couldn't read Report ***");

    explicit PLCrashLog(QString path = defaultPath());

    // "$XDG_STATE_HOME/Plenar/Plenar.crash.log", ~/.local/state when the variable is unset.
    static QString defaultPath();

    const QString& path() const { return m_path; }
    // The log's modification time; invalid when there is no log.
    QDateTime modified() const;
    // Whether the log changed after `lastDate` (seconds since 1970): a report to offer.
    bool hasReportAfter(double lastDate) const;
    // The newest report, or UnreadableReport when the log cannot be read or holds none.
    QString newestReport() const;

    static double lastReportDate();
    static void setLastReportDate(double secondsSince1970);

private:
    QString m_path;
};
