// Opening delimited text: the import dialog with its preview decides what the file becomes.

#include "PLDocument.h"

#include "PLAlert.h"
#include "PLDocumentWindow.h"
#include "PLEditViewController.h"
#include "PLImportCSVController.h"
#include "PLLocalizedFormat.h"
#include "PLProgressWindow.h"
#include "PLWorkbookFiles.h"
#include "TSCSVLoader.h"
#include "TSDocument.h"

#include <QFileInfo>
#include <QPointer>
#include <QTimer>

void PLDocument::openCSVDocument()
{
    // Stays open while the dialog is up; importCSVSheetDidEnd closes it whether the user accepts
    // or cancels.
    PLProgressWindow::shared().open(PLLocalizedString(QStringLiteral("open CSV Document...")));
    insertCSVWithPath(m_document->documentPath());
}

void PLDocument::insertCSVWithPath(const QString& path)
{
    auto* controller = new PLImportCSVController(path, m_mainWindow);
    controller->setDelegate(this);
    // The dialog carries the mode from here on, since importCSVSheetDidEnd resets m_openCSV and
    // goes by the controller's copy.
    controller->setOpenMode(m_openCSV);
    runSheet(controller, [this, controller](int code) { importCSVSheetDidEnd(code, controller); });
}

// The two delegate calls only end the dialog. The loading happens in importCSVSheetDidEnd, which
// runSheet's callback reaches with the result code.
void PLDocument::sheetImportCSVControllerDidOk(PLImportCSVController* controller)
{
    controller->accept();
}

void PLDocument::sheetImportCSVControllerDidCancel(PLImportCSVController* controller)
{
    controller->reject();
}

void PLDocument::importCSVSheetDidEnd(int returnCode, PLImportCSVController* controller)
{
    const bool openMode = controller->openMode();
    const QString path = controller->path();
    PLProgressWindow::shared().close();
    controller->setDelegate(nullptr);
    m_openCSV = false;
    if (!openMode)
        return;
    QPointer<PLDocument> guard(this);
    // Closing waits for the next turn of the event loop, so the document is not closed from within
    // its own sheet or alert callback. It may be gone or closed by then, hence the second test.
    const auto closeLater = [guard] {
        QTimer::singleShot(0, guard.data(), [guard] {
            if (guard && !guard->isClosed())
                guard->close();
        });
    };
    // The window was opened for this file alone, so cancelling the import closes the document too.
    if (returnCode != 1) {
        closeLater();
        return;
    }
    // The dialog read only what it showed; the whole file may still fail (bytes further on
    // that the encoding does not hold). The window has nothing else to show then.
    QString reason;
    if (readCSVDocument(path, &reason)) {
        // What the reader had to say comes up as after any import.
        if (!m_documentWarnings.isEmpty())
            QTimer::singleShot(0, this, [this] {
                if (!m_closed)
                    showWarningsAlert();
            });
        return;
    }
    PLAlert::Content content;
    content.warning = true;
    content.message = PLLocalizedFormat(QStringLiteral("The document “%@” could not be opened."), QFileInfo(path).fileName());
    content.informativeText = reason;
    PLAlert::show(m_mainWindow, content, [closeLater](int) { closeLater(); });
}

// Replaces the document's model with the one read from the file. On failure it returns false
// before anything is swapped, and fills reason if the caller passed one.
bool PLDocument::readCSVDocument(const QString& path, QString* reason)
{
    PLProgressWindow::shared().open(PLLocalizedString(QStringLiteral("open CSV Document...")));
    QVariantMap error;
    Ref<TSDocument> model = TSCSVLoader::documentWithPath(path, this, -1, &error);
    if (!model) {
        PLProgressWindow::shared().close();
        if (reason) {
            const QString why = error.value(QStringLiteral("reason")).toString();
            *reason = why.isEmpty() ? PLLocalizedString(QStringLiteral("The file is empty or its text could not be decoded."))
                                    : PLLocalizedString(why);
        }
        return false;
    }
    model->setDocumentPath(path);
    PLWorkbookFiles::giveRoomToGrow(model.get());
    // The open sheets belong to the old model, so their views are closed before setDocument puts
    // the new one in place.
    for (PLEditViewController* controller : std::as_const(m_editViewControllers))
        controller->closeAllSheets();
    setDocument(model.get());
    documentDidLoad();
    return true;
}
