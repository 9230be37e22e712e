/*
 * Reads the crash log back: its modification time decides whether there is something to offer, and
 * the text after its last separator is what gets offered. The moment kept in the user defaults is
 * the other half of that comparison, in seconds as well.
 */
#include "PLCrashLog.h"

#include "PLDesktopFolders.h"
#include "UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

PLCrashLog::PLCrashLog(QString path)
    : m_path(std::move(path))
{
}

QString PLCrashLog::defaultPath()
{
    return PLDesktopFolders::stateHome() + QStringLiteral("/Plenar/Plenar.crash.log");
}

QDateTime PLCrashLog::modified() const
{
    const QFileInfo info(m_path);
    return info.exists() ? info.lastModified() : QDateTime();
}

bool PLCrashLog::hasReportAfter(double lastDate) const
{
    const QDateTime when = modified();
    // A missing log gives an invalid time and so no report. An equal time does not count as newer.
    return when.isValid() && lastDate < double(when.toMSecsSinceEpoch()) / 1000.0;
}

QString PLCrashLog::newestReport() const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return UnreadableReport;
    const QString text = QString::fromUtf8(file.readAll());
    const qsizetype last = text.lastIndexOf(Separator);
    // Without a separator the whole text is the report; "A", separator, "B" gives "B".
    const QString report = last < 0 ? text : text.mid(last + Separator.size());
    return report.trimmed().isEmpty() ? UnreadableReport : report;
}

double PLCrashLog::lastReportDate()
{
    return UserDefaults::standard().value(LastReportDateKey).toDouble();
}

void PLCrashLog::setLastReportDate(double secondsSince1970)
{
    UserDefaults::standard().setValue(LastReportDateKey, secondsSince1970);
}
