#include "AppController.h"
#include "PLApplication.h"
#include "PLCloseDocument.h"
#include "PLCrashLog.h"
#include "PLCrashReportController.h"
#include "PLCrashSignalHandler.h"
#include "PLDesktopPaper.h"
#include "PLInspectorWindowController.h"

#include <QCommandLineParser>
#include <QTimer>
#include <cstdio>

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

// The platform named with -platform or QT_QPA_PLATFORM; empty when none is.
QString namedPlatform(const QStringList& arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        for (const QLatin1String option : {QLatin1String("-platform"), QLatin1String("--platform")}) {
            if (argument == option && i + 1 < arguments.size())
                return arguments[i + 1];
            if (argument.startsWith(QString(option) + u'='))
                return argument.mid(option.size() + 1);
        }
    }
    return qEnvironmentVariable("QT_QPA_PLATFORM");
}

// Whether the program would open its windows where there is no display (Qt would abort with
// advice to reinstall). A platform that draws elsewhere (offscreen, a frame buffer, VNC)
// needs none.
bool displayMissing(int argc, char** argv)
{
    if (!qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return false;
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const QString platform = namedPlatform(arguments);
    bool windowed = true;
    for (const QString& name : platform.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString plugin = name.section(QLatin1Char(':'), 0, 0);
        if (plugin != QLatin1String("xcb") && !plugin.startsWith(QLatin1String("wayland")))
            windowed = false;
    }
    return windowed;
}

} // namespace

int main(int argc, char** argv)
{
    answerWithoutDisplay(argc, argv);
    if (displayMissing(argc, argv)) {
        std::fputs("Plenar needs a graphical session: neither DISPLAY nor WAYLAND_DISPLAY is set.\n"
                   "Start it from the desktop, or in a terminal of a graphical session.\n",
                   stderr);
        return 1;
    }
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

    // New documents take the desktop's paper; stored ones keep their own.
    PLDesktopPaper::applyToNewDocuments();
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
