#pragma once

#include <QString>
#include <QStringList>

// Stands in for the print workflow service: a PDF that printing wrote to a file is handed to
// the program the user configured ("PrintWorkflowProgram", with the arguments of
// "PrintWorkflowArguments" before the PDF's path). The program starts directly, never
// through a shell, so nothing in a path or a title can change what runs.
class PLPrintWorkflow {
public:
    static inline const QString ProgramKey = QStringLiteral("PrintWorkflowProgram");
    static inline const QString ArgumentsKey = QStringLiteral("PrintWorkflowArguments");

    static bool isConfigured();
    // The configured arguments, then the PDF. False (and the failure logged as "Error
    // starting workflow" with the program's name) when it cannot start; false without a
    // program.
    static bool submit(const QString& pdfPath, QString* error = nullptr);
};
