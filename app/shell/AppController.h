#pragma once

#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>

class PLAboutController;
class PLUpdateCheck;
class QWidget;
class TSStyle;

// The application's controller: the one table of user defaults, the launch and quit
// sequences, the autosave interval and the application-wide commands (update check, home
// page, bug report, about).
class AppController : public QObject {
    Q_OBJECT
public:
    static AppController& shared();

    // Registers the defaults (once per process, before anything reads one) and applies the
    // settings that must hold from the start.
    static void initialize();
    // The named transformers the inspectors' controls use, each a fresh instance.
    static void registerValueTransformers();
    // The defaults table for a user whose number formats follow `locale`.
    static QVariantMap registrationDictionary(const QLocale& locale);
    static QString csvSeparatorForLocale(const QLocale& locale);
    static QString measurementUnitsForLocale(const QLocale& locale);

    // Offers what a run that ended without closing its documents autosaved, opens the files
    // named at launch, then runs the launch sequence.
    void applicationDidFinishLaunching(const QStringList& files = {});
    bool isLaunched() const { return m_launched; }
    bool applicationShouldOpenUntitledFile() const;
    // Applies "AutosaveDocument" and "AutosaveDelay" to the document controller.
    void autosaveDocumentChanged();

    // The Quit command: records the open documents when asked to, reviews and closes every
    // document; a cancelled review ends the recording again.
    void terminate();
    void applicationWillTerminate();
    // What ends the event loop once the quit is through (the program quits the application).
    void setQuitHandler(std::function<void()> handler) { m_quitHandler = std::move(handler); }
    // The program quits when its last document window closes outside a quit.
    void setQuitsAfterLastDocument(bool quits) { m_quitsAfterLastDocument = quits; }

    // Runs an application command; what it raises is shown, never passed on.
    void perform(const std::function<void()>& command);
    void handleException(const QString& reason);

    PLUpdateCheck* suUpdater();
    void checkForUpdates();
    void checkForUpdatesInBackground();
    void visitHomepage();
    void sendBugReport();
    // The About window, made on first use, centred over the window (or the screen).
    void showAbout(QWidget* window);
    PLAboutController* aboutController() const { return m_aboutController.get(); }

    // The inspector panels: all hidden when one shows, else all shown; a further panel,
    // also on a chosen pane.
    void toggleInspector();
    void newInspector();
    void newInspectorWithSelection(int tag);
    // The toggle's title for what it will do ("Hide Inspectors" while several exist and
    // one shows).
    static QString toggleInspectorTitle();

    // The style clipboard: Copy Style puts a cell's style here, Paste Style takes it.
    TSStyle* namedStyle() const { return m_namedStyle; }
    const QString& namedStyleName() const { return m_namedStyleName; }
    void setNamedStyle(TSStyle* style, const QString& name = QString());

    // Addresses the help menu opens.
    static QString homepageURL();
    static QString bugReportURL();
    static inline const QString HomepageBase = QStringLiteral("https://plenar.org");
    static inline const QString BugReportAddress = QStringLiteral("bugs@plenar.org");

    static inline const QString AutosaveDocumentChangedNotification = QStringLiteral("AutosaveDocumentChanged");

signals:
    void launched();
    void quitConfirmed();

private:
    AppController();
    ~AppController() override;
    void lastDocumentClosed();
    // The launch sequence once leftover autosaves are dealt with.
    void finishLaunching(const QStringList& files);

    QPointer<PLUpdateCheck> m_updater;
    std::unique_ptr<PLAboutController> m_aboutController;
    TSStyle* m_namedStyle = nullptr; // retained
    QString m_namedStyleName;
    std::function<void()> m_quitHandler;
    bool m_launched = false;
    bool m_terminating = false;
    bool m_willTerminateRan = false;
    bool m_quitsAfterLastDocument = false;
};
