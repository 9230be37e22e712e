#pragma once

// Runs the Debian python3 with a script of ours (an argument list, no shell) for tests that
// compare with python3-xlrd; an empty answer when python3 or xlrd is missing.

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace xlstest {

inline QString python3()
{
    // Debian's own interpreter first: python3-xlrd lives in its dist-packages.
    if (QFileInfo::exists(QStringLiteral("/usr/bin/python3")))
        return QStringLiteral("/usr/bin/python3");
    return QStandardPaths::findExecutable(QStringLiteral("python3"));
}

inline QStringList runPython(const QString& script, const QStringList& arguments = {})
{
    const QString program = python3();
    if (program.isEmpty())
        return {};
    QProcess process;
    process.start(program, QStringList{QStringLiteral("-c"), script} + arguments);
    if (!process.waitForFinished(120'000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace xlstest
