#include "AppController.h"
#include "PLApplication.h"
#include "PLCloseDocument.h"
#include "PLCrashLog.h"
#include "PLCrashReportController.h"
#include "PLCrashSignalHandler.h"
#include "PLInspectorWindowController.h"

#include <QCommandLineParser>
#include <QTimer>

namespace {

void nameApplication()
{
    QCoreApplication::setApplicationName(QStringLiteral("Plenar"));
    QCoreApplication::setOrganizationName(QStringLiteral("Plenar"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PLENAR_VERSION));
}

void describeOptions(QCommandLineParser& options)
{
    options.setApplicationDescription(QStringLiteral("Plenar, a spreadsheet."));
    options.addHelpOption();
    options.addVersionOption();
    options.addPositionalArgument(QStringLiteral("files"), QStringLiteral("Workbooks to open."), QStringLiteral("[files...]"));
}

// --help and --version are answered before the window system is reached, so that they work
// without a display. The program's own parse follows once Qt has taken its options away
// (--help-all lists Qt's display options too, so it waits for the display).
void answerWithoutDisplay(int argc, char** argv)
{
    QCoreApplication probe(argc, argv);
    nameApplication();
    QCommandLineParser options;
    describeOptions(options);
    // Qt's own options are still there: "-stylesheet" must not read as "-s -t -y ... -h".
    options.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    options.parse(probe.arguments());
    if (options.isSet(QStringLiteral("help")))
        options.showHelp(0);
    if (options.isSet(QStringLiteral("version")))
        options.showVersion();
}

} // namespace

int main(int argc, char** argv)
{
    answerWithoutDisplay(argc, argv);
    PLApplication app(argc, argv);
    nameApplication();
    QApplication::setDesktopFileName(QStringLiteral("org.plenar.Plenar"));
    // The last document window closing quits through the quit sequence, not behind it.
    QApplication::setQuitOnLastWindowClosed(false);

    QCommandLineParser options;
    describeOptions(options);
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
    // The inspector panels go before the application object does.
    PLInspectorWindowController::removeAllInspectors();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}
