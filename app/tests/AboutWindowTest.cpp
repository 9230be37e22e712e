/*
 * Tests the About window: what it shows when chosen from the menu, when the licence agreement can
 * be opened, and where a window is placed over another. The first test goes through a document's
 * menu action to the controller shared by the application, the second makes controllers of its own
 * around a licence file appearing, and the third checks the placing arithmetic alone, without
 * showing a window. Messages logged by the program are caught in a list at file level.
 */
#include "AppTestSupport.h"

#include "PLAboutController.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>

namespace {

using AboutWindowTest = AppTest;

// At file level because Qt's message handler is a plain function pointer and cannot carry a
// capture.
QStringList logged;

void recordMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    logged.append(message);
}

} // namespace

TEST_F(AboutWindowTest, TheHelpMenuShowsTheVersionAndTheAcknowledgementsOfTheLibraries)
{
    // The version belongs to the whole application, so it is kept here and put back once the
    // window has been opened with the made-up one.
    const QString version = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion(QStringLiteral("3.14"));
    PLDocument* document = newShownDocument(700, 500);
    QAction* about = document->mainWindow()->action(QStringLiteral("orderFrontStandardAboutPanel"));
    ASSERT_NE(about, nullptr);
    ASSERT_TRUE(about->isEnabled());
    about->trigger();
    PLAboutController* controller = AppController::shared().aboutController();
    QCoreApplication::setApplicationVersion(version);
    ASSERT_NE(controller, nullptr);
    ASSERT_TRUE(controller->window()->isVisible());
    EXPECT_EQ(controller->window()->windowTitle(), QStringLiteral("About Plenar"));
    EXPECT_EQ(controller->versionTextField()->text(), QStringLiteral("Version 3.14"));
    EXPECT_FALSE(controller->noticeTextField()->text().isEmpty());
    // Centred over the document window.
    const QPoint centre = document->mainWindow()->frameGeometry().center();
    // The sum of the horizontal and vertical distance may be up to 6 pixels, which leaves room for
    // rounding and window frames.
    EXPECT_LE((controller->window()->frameGeometry().center() - centre).manhattanLength(), 6);

    const QString text = controller->acknowledgementTextView()->toPlainText();
    for (const char* library : {"Qt 6", "ICU", "libxml2", "libzip", "libplist", "Poppler", "Hunspell", "Fontconfig", "mimalloc",
                                "Spreadsheet::WriteExcel"})
        EXPECT_TRUE(text.contains(QLatin1String(library))) << library;
    EXPECT_TRUE(text.startsWith(QStringLiteral("Acknowledgements")));
    controller->window()->findChild<QPushButton*>(QStringLiteral("acknowledgementsButton"))->click();
    QWidget* acknowledgements = controller->acknowledgementTextView()->window();
    EXPECT_TRUE(acknowledgements->isVisible());
    EXPECT_LE((acknowledgements->frameGeometry().center() - controller->window()->frameGeometry().center()).manhattanLength(), 6);

    // Asked again, the same window.
    about->trigger();
    EXPECT_EQ(AppController::shared().aboutController(), controller);
    acknowledgements->hide();
    controller->window()->hide();
}

TEST_F(AboutWindowTest, TheLicenceAgreementOpensOnlyWhenInstalled)
{
    PLAboutController about;
    // The rest rests on this: with no agreement found, the button is disabled and asking for it
    // anyway only logs a message.
    ASSERT_TRUE(PLAboutController::licenceAgreementPath().isEmpty());
    EXPECT_FALSE(about.licenceButton()->isEnabled());
    logged.clear();
    // Installed around this one call, so that messages from elsewhere do not get into the list
    // that is compared as a whole.
    const QtMessageHandler previous = qInstallMessageHandler(recordMessage);
    about.showLicenceAgreement();
    qInstallMessageHandler(previous);
    EXPECT_EQ(logged, QStringList{QStringLiteral("File: Lizenzbestimmungen.pdf not found!")});

    redirect("XDG_DATA_HOME", QStringLiteral("data"));
    QDir().mkpath(folder.filePath(QStringLiteral("data/plenar")));
    QFile licence(folder.filePath(QStringLiteral("data/plenar/Lizenzbestimmungen.pdf")));
    ASSERT_TRUE(licence.open(QIODevice::WriteOnly));
    licence.write("%PDF-1.4\n");
    licence.close();
    EXPECT_EQ(PLAboutController::licenceAgreementPath(), licence.fileName());
    // A second controller, made after the file exists; the button checked above belongs to one
    // made before.
    PLAboutController installed;
    EXPECT_TRUE(installed.licenceButton()->isEnabled());
}

TEST_F(AboutWindowTest, WindowsAreCentredOverTheReferenceWithinTheScreen)
{
    struct Case {
        const char* what;
        QSize window;
        QRect reference;
        QPoint expected;
    };
    const QRect screen(0, 0, 1280, 800);
    // Centring gives reference origin + (reference size - window size) / 2: 100 + (700 - 300) / 2
    // = 300. At the right edge 1100 - 50 = 1050 is pulled back to 1280 - 400 = 880. A window wider
    // than the screen ends at the right edge, 1280 - 1400 = -120, so that limit wins over the left
    // one.
    const Case cases[] = {
        {"over a window", {300, 200}, {100, 100, 700, 500}, {300, 250}},
        {"over the screen", {300, 200}, screen, {490, 300}},
        {"a reference near the top left", {400, 300}, {0, 0, 200, 100}, {0, 0}},
        {"a reference at the right edge", {400, 300}, {1100, 300, 300, 200}, {880, 250}},
        {"wider than the screen", {1400, 300}, screen, {-120, 250}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PLAboutController::centredOrigin(c.window, c.reference, screen), c.expected);
    }
}
