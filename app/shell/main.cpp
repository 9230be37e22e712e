#include "AppController.h"
#include "PLApplication.h"
#include "PLCloseDocument.h"
#include "PLCrashLog.h"
#include "PLCrashReportController.h"
#include "PLCrashSignalHandler.h"

#include <QCommandLineParser>
#include <QTimer>

int main(int argc, char** argv)
{
    PLApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Plenar"));
    QApplication::setOrganizationName(QStringLiteral("Plenar"));
    QApplication::setApplicationVersion(QStringLiteral(PLENAR_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("org.plenar.Plenar"));
    // The last document window closing quits through the quit sequence, not behind it.
    QApplication::setQuitOnLastWindowClosed(false);

    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("Plenar, a spreadsheet."));
    options.addHelpOption();
    options.addVersionOption();
    options.addPositionalArgument(QStringLiteral("files"), QStringLiteral("Workbooks to open."), QStringLiteral("[files...]"));
    options.process(app);

    // A fatal signal from here on leaves a report that the next launch offers.
    PLCrashSignalHandler::install(PLCrashLog::defaultPath());

    AppController::initialize();
    AppController& controller = AppController::shared();
    controller.setQuitsAfterLastDocument(true);
    const QStringList files = options.positionalArguments();
    QTimer::singleShot(0, &controller, [&controller, files] {
        PLCrashReportCheckForCrash();
        controller.applicationDidFinishLaunching(files);
    });
    const int result = app.exec();
    // Models still being released finish before the program ends.
    PLCloseDocument::waitForAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}
