#pragma once

// Validating the members of an OpenDocument package with xmllint against the OpenDocument
// 1.0 schemas in the shared data, for the tests of the writer and of the exporters.

#include "SharedData.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>

namespace plenartest {

// The folder of the schemas; empty when they are not there.
inline QString odfSchemaFolder()
{
    const QString folder = sharedData(QStringLiteral("data/odf-schema/"));
    return QFile::exists(folder + QStringLiteral("OpenDocument-schema-v1.0-os.rng")) ? folder : QString();
}

inline QString xmllintProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("xmllint"));
}

// The member as the schema reads it: without the attributes of foreign namespaces
// (LibreOffice's "calcext"), which the format lets a document carry and a validation leaves
// out, and with the schema's own name for the null date.
inline QByteArray asTheSchemaReadsIt(const QByteArray& bytes)
{
    static const QRegularExpression foreign(QStringLiteral(" calcext:[A-Za-z-]+=\"[^\"]*\""));
    // The 1.0 schema misnames the null date's attribute "table:date-value-type"; version 1.1
    // of the format and every reader call it "table:date-value", as the writer does.
    static const QRegularExpression nullDate(QStringLiteral("(<table:null-date [^>]*)table:date-value="));
    return QString::fromUtf8(bytes).remove(foreign).replace(nullDate, QStringLiteral("\\1table:date-value-type=")).toUtf8();
}

// Writes one member into the folder and validates it (the manifest against its own schema).
// Empty when xmllint accepts it, else what xmllint said.
inline QString odfSchemaErrors(const QString& member, const QByteArray& original, const QDir& folder)
{
    const QByteArray bytes = asTheSchemaReadsIt(original);
    const QString file = folder.filePath(QString(member).replace(QLatin1Char('/'), QLatin1Char('_')));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        return QStringLiteral("cannot write ") + file;
    out.close();
    const QString schema = odfSchemaFolder()
        + (member == QLatin1String("META-INF/manifest.xml") ? QStringLiteral("OpenDocument-manifest-schema-v1.0-os.rng")
                                                            : QStringLiteral("OpenDocument-schema-v1.0-os.rng"));
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(xmllintProgram(), {QStringLiteral("--noout"), QStringLiteral("--relaxng"), schema, file});
    if (!process.waitForFinished(120000))
        return QStringLiteral("xmllint did not finish");
    return process.exitCode() == 0 ? QString() : QString::fromUtf8(process.readAll());
}

} // namespace plenartest
