#pragma once

#include "AppController.h"
#include "PLAlert.h"
#include "PLCloseDocument.h"
#include "PLDocument.h"
#include "PLDocumentRegistry.h"
#include "PLDocumentWarningsController.h"
#include "PLDocumentWindow.h"
#include "PLFilePanel.h"
#include "PLInspectorWindowController.h"
#include "PLMainMenu.h"
#include "PLPreviousDocumentsController.h"
#include "PLWorkbookFiles.h"
#include "TSImageObject.h"
#include "TSSheet.h"
#include "UserDefaults.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

// A test of the application: defaults registered, dialogs answered by the test, and every
// document closed and freed at the end, so that each test starts from no document.
class AppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppController::initialize();
        AppController::shared().setQuitHandler([] {});
        PLAlert::setAnswererForTesting([this](const PLAlert::Content& content) {
            alerts.append(content.message);
            return alertAnswer;
        });
        PLFilePanel::setSaveAnswererForTesting([this](const QString& proposed) {
            proposals.append(proposed);
            return saveAnswer;
        });
        PLFilePanel::setOpenAnswererForTesting([] { return QStringList(); });
        ASSERT_TRUE(folder.isValid());
    }

    void TearDown() override
    {
        closeAllDocuments();
        // A launch makes inspector panels: none is left to the next test.
        PLInspectorWindowController::removeAllInspectors();
        // Nor is the shared warnings panel left shown: a test that answers "Show" opens it.
        if (PLDocumentWarningsController* warnings = PLDocumentWarningsController::existing()) {
            warnings->hide();
            warnings->updateWithDocument(nullptr);
        }
        PLPreviousDocumentsController::sharedInstance().setQuit(false);
        for (const QString& key : std::as_const(changedDefaults))
            UserDefaults::standard().removeValue(key);
        UserDefaults::standard().removeValue(PLPreviousDocumentsController::PreviousDocumentURLsKey);
        UserDefaults::standard().removeValue(QStringLiteral("documentWindow frame"));
        PLWorkbookFiles::setWriter({});
        PLAlert::setAnswererForTesting({});
        PLFilePanel::setSaveAnswererForTesting({});
        PLFilePanel::setOpenAnswererForTesting({});
        for (auto it = redirected.crbegin(); it != redirected.crend(); ++it)
            qputenv(it->first.constData(), it->second);
        redirected.clear();
    }

    // Points an environment variable (a base folder) at a folder of the test's own until
    // the test ends.
    void redirect(const char* variable, const QString& relative)
    {
        redirected.append({QByteArray(variable), qgetenv(variable)});
        const QString path = folder.filePath(relative);
        QDir().mkpath(path);
        qputenv(variable, path.toLocal8Bit());
    }

    void setDefault(const QString& key, const QVariant& value)
    {
        changedDefaults.append(key);
        UserDefaults::standard().setValue(key, value);
    }

    // Turns of the event loop until the condition holds (or 5 seconds pass).
    template <typename F>
    bool waitFor(F condition, int timeoutMs = 5000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!condition()) {
            if (timer.elapsed() > timeoutMs)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }

    static void closeAllDocuments()
    {
        for (PLDocument* document : QList<PLDocument*>(PLDocumentRegistry::shared().documents()))
            document->close();
        PLCloseDocument::waitForAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A new untitled document with its window shown at a size.
    static PLDocument* newShownDocument(int width, int height)
    {
        PLDocument* document = PLDocumentRegistry::shared().newDocument();
        document->mainWindow()->resize(width, height);
        document->mainWindow()->show();
        QCoreApplication::processEvents();
        return document;
    }

    // A menu item of the document's window as the user chooses it: validated, enabled,
    // triggered; then the end of that turn of the event loop.
    static void chooseMenuItem(PLDocument* document, const char* command)
    {
        QAction* item = document->mainWindow()->action(QString::fromLatin1(command));
        ASSERT_TRUE(item) << command;
        PLMainMenu::validate(document->mainWindow()->actions(), document);
        ASSERT_TRUE(item->isEnabled()) << command;
        item->trigger();
        document->noteEventEnded();
    }
    // Undo and redo as the Edit menu runs them, each its own event.
    static void undoStep(PLDocument* document)
    {
        document->undo();
        document->noteEventEnded();
    }
    static void redoStep(PLDocument* document)
    {
        document->redo();
        document->noteEventEnded();
    }

    // A plain green picture placed on the sheet at the frame, on top.
    static Ref<TSImageObject> addImage(TSSheet* sheet, const QRectF& frame)
    {
        QImage picture(int(frame.width()), int(frame.height()), QImage::Format_ARGB32);
        picture.fill(Qt::darkGreen);
        Ref<TSImageObject> graphic = makeRef<TSImageObject>(QStringLiteral("picture"), nullptr, picture);
        graphic->setFrame(frame);
        sheet->addGraphicObject(graphic.get());
        return graphic;
    }

    // An Excel workbook kept in the repository, for the tests of the program's own paths with
    // an imported document.
    static QString excelWorkbook()
    {
        return sourceData(QStringLiteral("engine/formats/tests/data/xls/writeexcel/styles.xls"));
    }

    static QString sourceData(const QString& relative)
    {
        return QDir(QStringLiteral(PLENAR_SOURCE_DIR)).filePath(relative);
    }

    // A writer that records what it was asked and makes a folder at the path.
    void recordWrites(bool succeed = true, const QString& failure = QString())
    {
        PLWorkbookFiles::setWriter([this, succeed, failure](TSDocument*, const QString& path, bool autosave, TSLoaderProtocol*, QString* reason) {
            writes.append(path);
            autosaves.append(autosave);
            if (!succeed) {
                if (reason)
                    *reason = failure;
                return false;
            }
            QDir().mkpath(path);
            return true;
        });
    }

    // A new document of that many sheets whose window shows at a fixed size.
    PLDocument* newShownDocument(int sheets)
    {
        setDefault(QStringLiteral("Sheets"), sheets);
        PLDocument* document = PLDocumentRegistry::shared().newDocument();
        document->mainWindow()->setGeometry(50, 50, 800, 600);
        document->mainWindow()->show();
        QCoreApplication::processEvents();
        return document;
    }

    // Saves through the document's own Save (Save As to `name` in the folder), closes every
    // document and opens the saved one again.
    PLDocument* saveAndReopen(PLDocument* saved, const QString& name)
    {
        const QString path = folder.filePath(name);
        saveAnswer = path;
        std::optional<bool> ok;
        saved->saveDocumentWithCompletion([&ok](bool result) { ok = result; });
        if (!waitFor([&] { return ok.has_value(); }) || !*ok)
            return nullptr;
        closeAllDocuments();
        return PLDocumentRegistry::shared().openDocumentWithContentsOfURL(path, true, nullptr);
    }

    QTemporaryDir folder;
    QList<std::pair<QByteArray, QByteArray>> redirected;
    QStringList changedDefaults;
    QStringList alerts;
    int alertAnswer = PLAlert::Default;
    QStringList proposals;
    QString saveAnswer;
    QStringList writes;
    QList<bool> autosaves;
};
