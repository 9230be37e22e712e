/*
 * Hands a PDF to an external program as its last argument, reading the settings afresh on each
 * call, so a changed setting applies from the next submit.
 */
#include "PLPrintWorkflow.h"

#include "PLDetachedProcess.h"
#include "PLLocalizedFormat.h"
#include "UserDefaults.h"

#include <QDebug>
#include <QFileInfo>

bool PLPrintWorkflow::isConfigured()
{
    return !UserDefaults::standard().stringForKey(ProgramKey).isEmpty();
}

bool PLPrintWorkflow::submit(const QString& pdfPath, QString* error)
{
    const QString program = UserDefaults::standard().stringForKey(ProgramKey);
    // The error text stays untouched here, unlike after a failed start, which fills it.
    if (program.isEmpty())
        return false;
    QStringList arguments;
    for (const QVariant& argument : UserDefaults::standard().arrayForKey(ArgumentsKey))
        arguments.append(argument.toString());
    arguments.append(pdfPath);
    if (PLDetachedProcess::start(program, arguments))
        return true;
    const QString message = PLLocalizedFormat(QStringLiteral("Error starting workflow %@"), QFileInfo(program).fileName());
    qWarning().noquote() << message;
    if (error)
        *error = message;
    return false;
}
