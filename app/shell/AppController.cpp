/*
 * Runs the application's life from launch to quit and carries out its application-wide commands.
 * Launch goes from initialize(), which registers defaults and transformers, through the offer of
 * autosaved leftovers to finishLaunching(), which opens documents and sets m_launched. Quitting
 * goes through terminate(), which closes the documents and calls the quit handler only if all of
 * them closed. m_launched and m_terminating keep the closing of the last document from starting a
 * quit too early or a second time. Commands that may raise run inside perform(), which reports the
 * error through handleException().
 */
#include "AppController.h"

#include "PLViewHost.h"

#include "Exception.h"
#include "NotificationCenter.h"
#include "PLAboutController.h"
#include "PLAlert.h"
#include "PLAutosaveRecovery.h"
#include "PLCSVEncodingTransformer.h"
#include "PLCSVEndOfLineTransformer.h"
#include "PLCSVSeparatorTransformer.h"
#include "PLDocument.h"
#include "PLDocumentRegistry.h"
#include "PLDocumentWindow.h"
#include "PLGuardedCall.h"
#include "PLInspectorController.h"
#include "PLInspectorWindowController.h"
#include "PLLocalizedFormat.h"
#include "PLMeasurementTransformer.h"
#include "PLPaperSizeStringTransformer.h"
#include "PLSliderAngleTransformer.h"
#include "PLSpellCheckerLanguageTransformer.h"
#include "PLNotNull.h"
#include "PLPreviousDocumentsController.h"
#include "PLUpdateCheck.h"
#include "TSCSVSettings.h"
#include "TSLocale.h"
#include "PLPasteChoicesDialog.h"
#include "TSStyle.h"
#include "UserDefaults.h"
#include "ValueTransformer.h"
#include "PlenarLog.h"

#include <QApplication>
#include <QDebug>
#include <QDesktopServices>
#include <QIcon>
#include <QTimer>
#include <QUrl>

AppController& AppController::shared()
{
    // Created on the first call and not deleted here, so it takes no part in the destruction of
    // static objects at exit.
    static AppController* controller = new AppController;
    return *controller;
}

AppController::AppController()
    : m_quitHandler([] { QCoreApplication::quit(); })
{
    // The signal reports any change to the documents, so the list is checked and only an empty one
    // counts as the last document closed.
    connect(&PLDocumentRegistry::shared(), &PLDocumentRegistry::documentsChanged, this, [this] {
        if (PLDocumentRegistry::shared().documents().isEmpty())
            lastDocumentClosed();
    });
}

AppController::~AppController()
{
    // Gives back the reference held on the copied style.
    setNamedStyle(nullptr);
}

QString AppController::csvSeparatorForLocale(const QLocale& locale)
{
    // A comma that already occurs within numbers cannot also separate fields clearly. German
    // "1.234,5" and American "1,234.5" both lead to a semicolon; a locale that uses a comma for
    // neither purpose gets a comma.
    return locale.decimalPoint() == QLatin1String(",") || locale.groupSeparator() == QLatin1String(",") ? QStringLiteral(";")
                                                                                                       : QStringLiteral(",");
}

QString AppController::measurementUnitsForLocale(const QLocale& locale)
{
    // Only the metric system gives centimetres; the American and British imperial systems both
    // give inches. The strings must match the names that PLUnitFormatter compares with.
    return locale.measurementSystem() == QLocale::MetricSystem ? QStringLiteral("Centimeters") : QStringLiteral("Inches");
}

QVariantMap AppController::registrationDictionary(const QLocale& locale)
{
    // This only builds the table. initialize() registers it, and the locale decides just the CSV
    // separator and the measurement units directly here.
    QVariantMap d;
    d.insert(QStringLiteral("documentWindow frame"), QStringLiteral("{{11, 51}, {633, 494}}"));
    d.insert(QStringLiteral("stylesDrawer open"), false);
    d.insert(QStringLiteral("stylesDrawer edge"), 0);
    PLInspectorWindowController::registerDefaults(d);
    for (const QString& key : {PLPasteChoicesDialog::ContentDefault, PLPasteChoicesDialog::ValuesDefault,
                               PLPasteChoicesDialog::CommentDefault, PLPasteChoicesDialog::StyleDefault,
                               PLPasteChoicesDialog::KeepReferencesDefault})
        d.insert(key, 1);
    d.insert(QStringLiteral("OpenEmptyDocument"), true);
    d.insert(QStringLiteral("OpenPreviousDocuments"), false);
    d.insert(QStringLiteral("KeepBackupFiles"), false);
    d.insert(QStringLiteral("AutosaveDocument"), false);
    // Counted in minutes: autosaveDocumentChanged() multiplies it by 60.
    d.insert(QStringLiteral("AutosaveDelay"), 5);
    d.insert(QStringLiteral("Sheets"), 1);
    d.insert(QStringLiteral("ShowGrid"), true);
    d.insert(QStringLiteral("ShowPageBreaks"), true);
    d.insert(QStringLiteral("ShowLayout"), false);
    d.insert(QStringLiteral("Zoom"), 1000);
    d.insert(QStringLiteral("Columns"), 26);
    d.insert(QStringLiteral("Rows"), 256);
    d.insert(QStringLiteral("DynamicSize"), false);
    d.insert(QStringLiteral("UpdateTransientWhenLoaded"), true);
    d.insert(QStringLiteral("ArrowKeysSetting"), false);
    d.insert(QStringLiteral("TabSequenceSetting"), false);
    d.insert(QStringLiteral("AdvancedCellEditor"), true);
    d.insert(QStringLiteral("UniversalAccessCompatibleEditing"), false);
    d.insert(QStringLiteral("LiveResize"), true);
    d.insert(QStringLiteral("ShowCommentHint"), true);
    d.insert(QStringLiteral("ShowNumberFitHint"), true);
    d.insert(PLUpdateCheck::CheckAtStartupKey, true);
    d.insert(QStringLiteral("CSVSeparator"), csvSeparatorForLocale(locale));
    // Characters 13 and 10, carriage return and line feed, end each line.
    d.insert(QStringLiteral("CSVEndOfLine"), QStringLiteral("%1%2").arg(QChar(13), QChar(10)));
    d.insert(QStringLiteral("CSVEOFLastLine"), false);
    d.insert(QStringLiteral("CSVEncoding"), int(TSCSVSettings::defaultEncoding()));
    d.insert(QStringLiteral("MeasurementUnits"), measurementUnitsForLocale(locale));
    d.insert(QStringLiteral("LocalizeFunctions"), false);
    d.insert(QStringLiteral("ToolbarFunctions"), QVariantList{QStringLiteral("TSFuncSum"), QStringLiteral("TSFuncMin"), QStringLiteral("TSFuncMax"),
                                                              QStringLiteral("TSFuncMedian"), QStringLiteral("TSFuncAverage")});
    for (const char* key : {"PLCopySpecial TextType Default", "PLCopySpecial HTMLType Default", "PLCopySpecial PDFType Default",
                            "PLCopySpecial PostScriptType Default", "PLCopySpecial TIFFType Default", "PasteSpecial Content Default",
                            "PasteSpecial Values Default", "PasteSpecial Comment Default", "PasteSpecial Style Default",
                            "PasteSpecial Keep References Default"})
        d.insert(QString::fromLatin1(key), 1);
    d.insert(QStringLiteral("NSQuitAlwaysKeepsWindows"), false);
    return d;
}

// Controls look the transformers up by these exact strings, so a name changed here must also
// change wherever it is used.
void AppController::registerValueTransformers()
{
    // The inspectors' and the CSV dialog's controls find these by name.
    ValueTransformer::setValueTransformer(std::make_unique<PLMeasurementTransformer>(), QStringLiteral("MeasurementTransformer"));
    ValueTransformer::setValueTransformer(std::make_unique<PLPaperSizeStringTransformer>(), QStringLiteral("PaperSizeStringTransformer"));
    ValueTransformer::setValueTransformer(std::make_unique<PLSliderAngleTransformer>(), QStringLiteral("SliderAngleTransformer"));
    ValueTransformer::setValueTransformer(std::make_unique<PLCSVSeparatorTransformer>(), QStringLiteral("CSVSeparatorTransformer"));
    ValueTransformer::setValueTransformer(std::make_unique<PLCSVEndOfLineTransformer>(), QStringLiteral("CSVEndOfLineTransformer"));
    ValueTransformer::setValueTransformer(std::make_unique<PLCSVEncodingTransformer>(), QStringLiteral("CSVEncodingTransformer"));
    ValueTransformer::setValueTransformer(std::make_unique<PLSpellCheckerLanguageTransformer>(),
                                          QStringLiteral("SpellCheckerLanguageTransformer"));
}

void AppController::initialize()
{
    static bool done = false;
    if (done)
        return;
    // Set before the work begins, so a call made during it returns at once.
    // applicationDidFinishLaunching() calls this method too, which makes an earlier call by the
    // program harmless.
    done = true;
    UserDefaults& defaults = UserDefaults::standard();
    // Must come before the first read of a setting; the LocalizeFunctions lookup below already
    // relies on the registered value.
    defaults.registerDefaults(registrationDictionary(QLocale::system()));
    defaults.setValue(QStringLiteral("NSQuitAlwaysKeepsWindows"), false);
    TSLocale::setLocalizeFunctions(defaults.boolForKey(QStringLiteral("LocalizeFunctions")));
    registerValueTransformers();
    PLNotNull::registerArchiveClass();
    PLViewHost::install();
    // Every window carries the program's icon: the installed theme's, else the built-in one.
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.plenar.Plenar"), QIcon(QStringLiteral(":/icons/org.plenar.Plenar.svg"))));
}

// The files are captured by copy, because the answer may arrive after this method has returned.
void AppController::applicationDidFinishLaunching(const QStringList& files)
{
    initialize();
    // What a run that ended without closing its documents autosaved is offered first; the
    // launch goes on with the answer (at once when there is nothing to offer).
    PLAutosaveRecovery::offerLeftovers([this, files] { finishLaunching(files); });
}

void AppController::finishLaunching(const QStringList& files)
{
    // Each file gets its own perform(), so one that raises an error is reported and the next is
    // still opened.
    PLDocumentRegistry& documents = PLDocumentRegistry::shared();
    // Files named on the command line open first, as the desktop's files opened at launch.
    for (const QString& file : files)
        perform([&] { documents.openDocumentWithContentsOfURL(file, true, nullptr); });

    UserDefaults& defaults = UserDefaults::standard();
    // Comes after the files, so an empty document appears only if none of them, and no recovered
    // document, is open.
    if (defaults.boolForKey(QStringLiteral("OpenEmptyDocument")) && documents.documents().isEmpty())
        perform([&] { documents.newDocument(); });
    // The zero timer puts this off until control returns to the event loop. Documents reopened
    // this way therefore do not count in the check for an empty document above.
    if (defaults.boolForKey(QStringLiteral("OpenPreviousDocuments")))
        QTimer::singleShot(0, this, [this] { perform([] { PLPreviousDocumentsController::sharedInstance().openPreviousDocuments(); }); });
    PLInspectorWindowController::applicationDidFinishLaunching();
    if (defaults.boolForKey(PLUpdateCheck::CheckAtStartupKey))
        checkForUpdatesInBackground();
    // The static flag keeps a second pass through this method from adding the observer again,
    // which would apply the interval twice for each notification.
    static bool observing = false;
    if (!observing) {
        observing = true;
        NotificationCenter::defaultCenter().addObserver(this, AutosaveDocumentChangedNotification, nullptr,
                                                        [this](const Notification&) { autosaveDocumentChanged(); });
    }
    // Applies the stored interval now; the observer only reacts to later changes.
    autosaveDocumentChanged();
    // Set near the end on purpose of order: until then applicationShouldOpenUntitledFile() answers
    // false, and a document closed during the launch does not make the program quit.
    m_launched = true;
    emit launched();
}

bool AppController::applicationShouldOpenUntitledFile() const
{
    // Before the launch is through the answer is false, since finishLaunching() itself decides
    // about the first empty document.
    return m_launched && UserDefaults::standard().boolForKey(QStringLiteral("OpenEmptyDocument"));
}

void AppController::autosaveDocumentChanged()
{
    const UserDefaults& defaults = UserDefaults::standard();
    // With autosaving on, a delay of 5 gives 300; with it off the delay is 0, whatever the stored
    // number of minutes.
    const double delay = defaults.boolForKey(QStringLiteral("AutosaveDocument")) ? double(defaults.integerForKey(QStringLiteral("AutosaveDelay"))) * 60.0 : 0.0;
    PLDocumentRegistry::shared().setAutosavingDelay(delay);
}

void AppController::terminate()
{
    // Closing may wait for answers from the user, so a second Quit during that time is ignored.
    // The flag also stops lastDocumentClosed() from starting another quit when the last document
    // goes.
    if (m_terminating)
        return;
    m_terminating = true;
    PLPreviousDocumentsController& previous = PLPreviousDocumentsController::sharedInstance();
    // Must be set before the closing starts, because the documents that belong to this quit are
    // closed from the next step on.
    if (UserDefaults::standard().boolForKey(QStringLiteral("OpenPreviousDocuments")))
        previous.setQuit(true);
    PLDocumentRegistry::shared().closeAllDocuments([this](bool closedAll) {
        // Cleared for both outcomes, so that Quit works again after a cancelled attempt.
        m_terminating = false;
        if (!closedAll) {
            // A cancelled quit: documents closed from now on do not belong to a quit.
            PLPreviousDocumentsController::sharedInstance().setQuit(false);
            return;
        }
        // The inspector settings are saved first, then listeners hear of the quit, and the handler
        // comes last because it may end the event loop.
        applicationWillTerminate();
        emit quitConfirmed();
        // setQuitHandler() accepts an empty function, and calling one would throw.
        if (m_quitHandler)
            m_quitHandler();
    });
}

void AppController::applicationWillTerminate()
{
    PLInspectorController::sharedInstance().clear();
    PLInspectorWindowController::saveUserDefaults();
}

void AppController::lastDocumentClosed()
{
    // All three conditions are needed: the option is switched on, the launch is over, and no quit
    // is already closing the documents.
    if (m_quitsAfterLastDocument && m_launched && !m_terminating)
        QTimer::singleShot(0, this, [this] {
            // Checked again when the timer fires, since another document may have been opened
            // after the last one closed.
            if (PLDocumentRegistry::shared().documents().isEmpty())
                terminate();
        });
}

void AppController::perform(const std::function<void()>& command)
{
    // Only the reason reaches handleException(); the first argument of the callback is ignored.
    PLGuardedCall(command, [this](const QString&, const QString& reason) { handleException(reason); });
}

void AppController::handleException(const QString& reason)
{
    // With a current document the error is handed to it and nothing more happens here. Without one
    // it is logged and shown in an alert that has no parent window.
    if (PLDocument* document = PLDocumentRegistry::shared().currentDocument()) {
        document->handleException(reason);
        return;
    }
    qCWarning(plenarLog).noquote() << QStringLiteral("Exception: %1").arg(reason);
    PLAlert::Content content;
    content.warning = true;
    content.message = PLLocalizedFormat(QStringLiteral("The last action has resulted in an internal error:\n%@"), reason);
    PLAlert::show(nullptr, content, {});
}

PLUpdateCheck* AppController::suUpdater()
{
    // The QPointer becomes null if the object is deleted elsewhere, and the next call then makes a
    // new one. As a child of this controller it is deleted along with it.
    if (!m_updater)
        m_updater = new PLUpdateCheck(this);
    return m_updater;
}

void AppController::checkForUpdates()
{
    PLDocument* current = PLDocumentRegistry::shared().currentDocument();
    // Without a current document there is no window to pass, and the check gets null.
    suUpdater()->checkForUpdates(current ? current->mainWindow() : nullptr);
}

void AppController::checkForUpdatesInBackground()
{
    suUpdater()->checkForUpdatesInBackground();
}

QString AppController::homepageURL()
{
    // The localised path is placed directly before "home.php", so it must bring its own closing
    // slash: "de/" gives "/de/home.php" after the base.
    return PLLocalizedFormat(QStringLiteral("%@/%@home.php"), HomepageBase, PLLocalizedString(QStringLiteral("Homepage Path")));
}

QString AppController::bugReportURL()
{
    const QString subject = PLLocalizedString(QStringLiteral("Subject Bug Report"));
    // Encoding turns the space in "Bug Report" into "%20". Both values go into one arg() call,
    // which fills the markers in a single pass; with chained calls a percent sign followed by
    // digits in an inserted value could be taken for a marker.
    return QStringLiteral("mailto:%1?subject=%2").arg(BugReportAddress, QString::fromLatin1(QUrl::toPercentEncoding(subject)));
}

void AppController::visitHomepage()
{
    QDesktopServices::openUrl(QUrl(homepageURL()));
}

void AppController::sendBugReport()
{
    QDesktopServices::openUrl(QUrl(bugReportURL()));
}

void AppController::showAbout(QWidget* window)
{
    // The controller is kept after the window closes, so later calls show the same one.
    if (!m_aboutController)
        m_aboutController = std::make_unique<PLAboutController>();
    m_aboutController->showWindow(window);
}

void AppController::toggleInspector()
{
    // toggleInspectorTitle() asks the same question, so the menu title and the action agree; a
    // change to this test belongs in both.
    if (PLInspectorWindowController::isVisible())
        PLInspectorWindowController::hideInspectors();
    else
        PLInspectorWindowController::showInspectors();
}

void AppController::newInspector()
{
    PLInspectorWindowController::inspector()->showWindow();
}

void AppController::newInspectorWithSelection(int tag)
{
    PLInspectorWindowController* controller = PLInspectorWindowController::inspector();
    // The pane is chosen before the window is shown, so it appears with that pane.
    controller->setSelection(tag);
    controller->showWindow();
}

QString AppController::toggleInspectorTitle()
{
    // The number of inspectors picks singular or plural, and visibility picks Hide or Show:
    // several inspectors with none visible give "Show Inspectors".
    const bool several = PLInspectorWindowController::isMultiple();
    if (PLInspectorWindowController::isVisible())
        return PLLocalizedString(several ? QStringLiteral("Hide Inspectors") : QStringLiteral("Hide Inspector"));
    return PLLocalizedString(several ? QStringLiteral("Show Inspectors") : QStringLiteral("Show Inspector"));
}

void AppController::setNamedStyle(TSStyle* style, const QString& name)
{
    // The new style is retained before the old one is released. If the same style is set again,
    // releasing first could drop its last reference and leave a dangling pointer. A null style
    // empties the clipboard, as the destructor does.
    if (style)
        style->retain();
    if (m_namedStyle)
        m_namedStyle->release();
    m_namedStyle = style;
    m_namedStyleName = name;
}
