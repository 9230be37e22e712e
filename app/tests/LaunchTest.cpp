/*
 * These tests drive application launch, quit and file opening through the process-wide singletons:
 * AppController, the document registry, the user defaults and the previous-documents controller. A
 * typical test writes defaults first, then calls the launch or terminate entry point, and reads
 * the outcome from the registry's document list. Results that arrive through the event loop, such
 * as a confirmed quit or an alert, are awaited with waitFor. Because the singletons outlive a
 * single step, the quit test has to reset the quit flag by hand before it can play a second launch
 * in the same process.
 */
#include "AppTestSupport.h"

#include "NotificationCenter.h"
#include "PLDocumentError.h"
#include "PLDocumentWindow.h"
#include "PLInspectorWindowController.h"
#include "PLMainMenu.h"
#include "TSDocument.h"
#include "TSSheet.h"

#include <QFileInfo>
#include <QMenuBar>
#include <QUrl>

namespace {

using LaunchTest = AppTest;

// Drops the mnemonic marker so that "&File" compares equal to "File". The text is a copy, so the
// menu itself keeps its shortcut letter.
QStringList menuTitles(QMenuBar* bar)
{
    QStringList titles;
    for (QAction* action : bar->actions())
        titles.append(action->text().remove(u'&'));
    return titles;
}

} // namespace

TEST_F(LaunchTest, EmptySettingsReadEveryRegisteredDefaultBack)
{
    // The expected table is built for the system locale, so the comparison relies on the
    // registered defaults having been built for that locale too.
    const QVariantMap table = AppController::registrationDictionary(QLocale::system());
    const UserDefaults& defaults = UserDefaults::standard();
    for (auto it = table.begin(); it != table.end(); ++it)
        EXPECT_EQ(defaults.value(it.key()), it.value()) << qPrintable(it.key());
    // The inspector windows add their keys to the same table.
    EXPECT_TRUE(table.contains(PLInspectorWindowController::InspectorsKey));
    // Comparing with QVariant(false) tells a registered false from a missing key; a plain boolean
    // read would give false for both.
    EXPECT_EQ(defaults.value(PLInspectorWindowController::InspectorsVisibleKey), QVariant(false));
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("documentWindow frame")), QStringLiteral("{{11, 51}, {633, 494}}"));
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("CSVEndOfLine")), QStringLiteral("\r\n"));
    EXPECT_EQ(defaults.arrayForKey(QStringLiteral("ToolbarFunctions")).size(), 5);
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("Rows")), 256);
    // Unregistered keys read as nothing.
    EXPECT_FALSE(defaults.value(PLPreviousDocumentsController::PreviousDocumentURLsKey).isValid());
    EXPECT_FALSE(defaults.value(QStringLiteral("PLCrashReportLastCrashReportDate")).isValid());
}

// The separator must not collide with number formatting: a comma used as decimal or as thousands
// sign forces the semicolon, otherwise the comma is used.
TEST_F(LaunchTest, CSVSeparatorFollowsTheNumberFormat)
{
    QLocale comma(QLocale::German, QLocale::Germany);      // decimal ","
    QLocale dotAndComma(QLocale::English, QLocale::UnitedStates); // decimal ".", thousands ","
    QLocale dotAndSpace(QLocale::French, QLocale::Switzerland);   // decimal ".", thousands other
    EXPECT_EQ(AppController::csvSeparatorForLocale(comma), QStringLiteral(";"));
    // The decimal sign is a dot here, but 1,234 contains a comma as thousands sign, so the
    // semicolon is still expected.
    EXPECT_EQ(AppController::csvSeparatorForLocale(dotAndComma), QStringLiteral(";"));
    // The signs come from Qt's locale data, which can differ between Qt versions, so the comma is
    // expected only when neither sign is one.
    if (dotAndSpace.decimalPoint() != QLatin1String(",") && dotAndSpace.groupSeparator() != QLatin1String(",")) {
        EXPECT_EQ(AppController::csvSeparatorForLocale(dotAndSpace), QStringLiteral(","));
    }
}

TEST_F(LaunchTest, AutosaveDelayComesFromTheDefaults)
{
    setDefault(QStringLiteral("AutosaveDocument"), true);
    setDefault(QStringLiteral("AutosaveDelay"), 5);
    AppController::shared().autosaveDocumentChanged();
    // The default counts minutes and the registry counts seconds: 5 * 60 = 300.
    EXPECT_DOUBLE_EQ(PLDocumentRegistry::shared().autosavingDelay(), 300.0);
    setDefault(QStringLiteral("AutosaveDocument"), false);
    // The preference window announces its change.
    NotificationCenter::defaultCenter().post(AppController::AutosaveDocumentChangedNotification, nullptr);
    // Launch runs between the two posts and the delay is checked only after the second, so the
    // result does not depend on whether the first post is heard before launch.
    AppController::shared().applicationDidFinishLaunching();
    closeAllDocuments();
    NotificationCenter::defaultCenter().post(AppController::AutosaveDocumentChangedNotification, nullptr);
    // Zero stands for autosaving switched off; AutosaveDelay is still 5 at this point, so the
    // switch wins over the delay.
    EXPECT_DOUBLE_EQ(PLDocumentRegistry::shared().autosavingDelay(), 0.0);
}

TEST_F(LaunchTest, LaunchOpensOneUntitledWorkbookWithItsMenus)
{
    AppController::shared().applicationDidFinishLaunching();
    // Fatal check, because first() on an empty list is invalid.
    ASSERT_EQ(PLDocumentRegistry::shared().documents().size(), 1);
    PLDocument* document = PLDocumentRegistry::shared().documents().first();
    ASSERT_NE(document->mainWindow(), nullptr);
    EXPECT_TRUE(document->mainWindow()->isVisible());
    // Only the start of the name is compared, so a number after it does not matter.
    EXPECT_TRUE(document->displayName().startsWith(QStringLiteral("Untitled"))) << qPrintable(document->displayName());
    EXPECT_EQ(menuTitles(document->mainWindow()->menuBar()),
              (QStringList{"File", "Edit", "View", "Insert", "Format", "Window", "Help"}));
    // Items that do not apply exist and are disabled; the working ones are enabled.
    EXPECT_TRUE(document->mainWindow()->action(QStringLiteral("saveDocumentAs"))->isEnabled());
    // Compared with Qt's standard key, not a literal, so the check holds on each platform's own
    // shortcut.
    EXPECT_EQ(document->mainWindow()->action(QStringLiteral("openDocument"))->shortcut(), QKeySequence(QKeySequence::Open));
    ASSERT_NE(document->mainWindow()->action(QStringLiteral("printDocument")), nullptr);
    EXPECT_TRUE(document->mainWindow()->action(QStringLiteral("printDocument"))->isEnabled());
    ASSERT_NE(document->mainWindow()->action(QStringLiteral("deleteGraphic")), nullptr);
    // Validation works out the enabled state from the document as it is now. No graphic is
    // selected in a new workbook, so deleteGraphic has to end up disabled.
    PLMainMenu::validate(document->mainWindow()->actions(), document);
    EXPECT_FALSE(document->mainWindow()->action(QStringLiteral("deleteGraphic"))->isEnabled());
    EXPECT_TRUE(AppController::shared().isLaunched());
    EXPECT_TRUE(AppController::shared().applicationShouldOpenUntitledFile());
}

TEST_F(LaunchTest, FilesOpenedAtLaunchTakeThePlaceOfTheUntitledWorkbook)
{
    // The path goes in with the launch call itself; a count of one then shows that no untitled
    // workbook was opened beside it.
    AppController::shared().applicationDidFinishLaunching({excelWorkbook()});
    ASSERT_EQ(PLDocumentRegistry::shared().documents().size(), 1);
    EXPECT_EQ(PLDocumentRegistry::shared().documents().first()->displayName(), QStringLiteral("styles.xls"));
}

TEST_F(LaunchTest, WithoutOpenEmptyDocumentNoWindowOpens)
{
    setDefault(QStringLiteral("OpenEmptyDocument"), false);
    AppController::shared().applicationDidFinishLaunching();
    EXPECT_TRUE(PLDocumentRegistry::shared().documents().isEmpty());
    EXPECT_FALSE(AppController::shared().applicationShouldOpenUntitledFile());
}

TEST_F(LaunchTest, QuitRecordsTheSavedDocumentsAndTheNextLaunchReopensThemOnePerTurn)
{
    setDefault(QStringLiteral("OpenPreviousDocuments"), true);
    // With the empty workbook switched off, documents that appear at the second launch can only
    // come from the recorded list.
    setDefault(QStringLiteral("OpenEmptyDocument"), false);
    const QString xls = excelWorkbook();
    const QString ods = sourceData(QStringLiteral("engine/formats/tests/data/ods/libreoffice.ods"));
    PLDocumentRegistry& controller = PLDocumentRegistry::shared();
    ASSERT_NE(controller.openDocumentWithContentsOfURL(xls, true, nullptr), nullptr);
    ASSERT_NE(controller.openDocumentWithContentsOfURL(ods, true, nullptr), nullptr);
    // An untitled workbook has no file to reopen, so it must be missing from the recorded list,
    // which holds just the two opened files.
    controller.newDocument();
    bool quit = false;
    // The application outlives the test: the connection must end with `quit`.
    QObject receiver;
    QObject::connect(&AppController::shared(), &AppController::quitConfirmed, &receiver, [&quit] { quit = true; });
    AppController::shared().terminate();
    // The quit finishes through the event loop, so the signal is awaited before the registry and
    // the defaults are read.
    ASSERT_TRUE(waitFor([&] { return quit; }));
    EXPECT_TRUE(controller.documents().isEmpty());
    // Files are recorded as absolute file URLs in the order they were opened, which is also the
    // order of reopening checked below.
    const QVariantList stored = UserDefaults::standard().arrayForKey(PLPreviousDocumentsController::PreviousDocumentURLsKey);
    EXPECT_EQ(stored, (QVariantList{QUrl::fromLocalFile(QFileInfo(xls).absoluteFilePath()).toString(),
                                    QUrl::fromLocalFile(QFileInfo(ods).absoluteFilePath()).toString()}));
    closeAllDocuments();
    // Stands in for a fresh process. The flag is cleared only after the documents are closed,
    // since closing the last window outside a quit erases the recorded list.
    PLPreviousDocumentsController::sharedInstance().setQuit(false);

    AppController::shared().applicationDidFinishLaunching();
    EXPECT_TRUE(controller.documents().isEmpty());
    QList<int> counts;
    // Counts the documents after each turn of the event loop, for example 1, 2. The limit of eight
    // turns makes a missing document fail the test instead of hanging it.
    for (int turn = 0; turn < 8 && controller.documents().size() < 2; ++turn) {
        QCoreApplication::processEvents();
        counts.append(int(controller.documents().size()));
    }
    ASSERT_EQ(controller.documents().size(), 2);
    EXPECT_EQ(controller.documents()[0]->displayName(), QStringLiteral("styles.xls"));
    EXPECT_EQ(controller.documents()[1]->displayName(), QStringLiteral("libreoffice.ods"));
    for (int i = 1; i < counts.size(); ++i)
        EXPECT_LE(counts[i] - counts[i - 1], 1) << "two documents opened in one turn";
    // The loop above compares neighbours only, so a jump from 0 to 2 in the first turn needs this
    // check of its own.
    EXPECT_LE(counts.first(), 1);
}

TEST_F(LaunchTest, ClosingTheLastWindowOutsideAQuitForgetsThePreviousDocuments)
{
    setDefault(PLPreviousDocumentsController::PreviousDocumentURLsKey, QVariantList{QStringLiteral("file:///nowhere.plenar")});
    PLDocument* document = PLDocumentRegistry::shared().openDocumentWithContentsOfURL(excelWorkbook(), true, nullptr);
    ASSERT_NE(document, nullptr);
    document->close();
    // The key is removed altogether; a stored empty list would still be a valid value.
    EXPECT_FALSE(UserDefaults::standard().value(PLPreviousDocumentsController::PreviousDocumentURLsKey).isValid());
}

TEST_F(LaunchTest, ACancelledQuitStopsTheRecording)
{
    setDefault(QStringLiteral("OpenPreviousDocuments"), true);
    PLDocument* document = PLDocumentRegistry::shared().newDocument();
    document->document()->sheetAtIndex(0)->setCellContent(QStringLiteral("12"), 0, 0);
    document->noteEventEnded();
    // The review alert depends on unsaved changes, so the test stops here if the cell entry did
    // not mark the document as edited.
    ASSERT_TRUE(document->isDocumentEdited());
    alertAnswer = PLAlert::Alternate; // Cancel in the close review
    AppController::shared().terminate();
    ASSERT_TRUE(waitFor([&] { return !alerts.isEmpty(); }));
    // The quit state is cleared some time after the alert appears, hence a second wait.
    ASSERT_TRUE(waitFor([] { return !PLPreviousDocumentsController::sharedInstance().isQuitting(); }));
    EXPECT_EQ(PLDocumentRegistry::shared().documents().size(), 1);
    EXPECT_TRUE(alerts.first().contains(QStringLiteral("Do you want to save the changes")));
}

TEST_F(LaunchTest, AFileThatCannotBeOpenedSaysWhy)
{
    QFile bad(folder.filePath(QStringLiteral("bad.xls")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write(QByteArray::fromHex("d0cf11e0a1b11ae1") + QByteArray(600, 'x'));
    // Closing flushes the buffered bytes to disk, so the reader below sees the whole file.
    bad.close();
    PLDocumentError error;
    // Passing an error object hands the failure to the caller; the nullptr call further down turns
    // the same failure into an alert.
    EXPECT_EQ(PLDocumentRegistry::shared().openDocumentWithContentsOfURL(bad.fileName(), true, &error), nullptr);
    EXPECT_TRUE(error.isSet());
    EXPECT_EQ(error.domain, PLDocumentError::Domain);
    EXPECT_EQ(error.code, 0);
    EXPECT_FALSE(error.reason.isEmpty());
    EXPECT_TRUE(PLDocumentRegistry::shared().documents().isEmpty());
    // Shown to the user when nobody takes the error.
    PLDocumentRegistry::shared().openDocumentWithContentsOfURL(bad.fileName(), true, nullptr);
    ASSERT_TRUE(waitFor([&] { return !alerts.isEmpty(); }));
    EXPECT_TRUE(alerts.last().contains(QStringLiteral("bad.xls")));

    // An OpenDocument file gives its reader's reason too.
    QFile ods(folder.filePath(QStringLiteral("bad.ods")));
    ASSERT_TRUE(ods.open(QIODevice::WriteOnly));
    ods.write("not a zip archive");
    ods.close();
    // Cleared so that values left by the first file cannot satisfy the checks for the second.
    error = {};
    EXPECT_EQ(PLDocumentRegistry::shared().openDocumentWithContentsOfURL(ods.fileName(), true, &error), nullptr);
    EXPECT_EQ(error.reason, QStringLiteral("The file \"bad.ods\" is not an OpenDocument spreadsheet."));
}
