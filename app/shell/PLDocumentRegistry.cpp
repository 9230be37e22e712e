/*
 * Holds the open documents in one list and does the work that spans them: opening, closing,
 * autosaving and placing windows. Opening a file first looks for a document that already has it by
 * canonical path, and otherwise reads a new one that joins the list only once the read succeeded.
 * Closing works through guarded pointers one document at a time, each step started by the answer
 * to the one before. The autosave timer and the event dispatcher drive the two periodic passes,
 * which loop over copies of the list.
 */
#include "PLDocumentRegistry.h"

#include "PLAlert.h"
#include "PLDocument.h"
#include "PLDocumentError.h"
#include "PLDocumentTypes.h"
#include "PLDocumentWindow.h"
#include "PLFileArgument.h"
#include "PLFilePanel.h"
#include "PLLocalizedFormat.h"
#include "PLRecentDocuments.h"
#include "TSSaver.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QFileInfo>
#include <QScreen>
#include <QTimer>

PLDocumentRegistry& PLDocumentRegistry::shared()
{
    // Created on first use and never deleted, so no destructor runs at exit. The first call has to
    // come after the QApplication exists, because the constructor asks qApp for its thread.
    static PLDocumentRegistry* controller = new PLDocumentRegistry;
    return *controller;
}

PLDocumentRegistry::PLDocumentRegistry()
{
    // The timer stays idle until setAutosavingDelay() gets a positive delay.
    m_autosaveTimer = new QTimer(this);
    connect(m_autosaveTimer, &QTimer::timeout, this, &PLDocumentRegistry::autosaveDocuments);
    // Each turn of the event loop ends the undo group its event opened.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(qApp->thread()))
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &PLDocumentRegistry::endEventGroups);
}

PLDocument* PLDocumentRegistry::currentDocument() const
{
    QWidget* active = QApplication::activeWindow();
    for (PLDocument* document : m_documents)
        if (document->mainWindow() && active && (document->mainWindow() == active || document->mainWindow()->isAncestorOf(active)))
            return document;
    // With a tool window in front, the last noted main document stands in, provided it is not
    // closed and is still in the list.
    if (active && active->windowType() == Qt::Tool && m_mainDocument && !m_mainDocument->isClosed()
        && m_documents.contains(m_mainDocument.data()))
        return m_mainDocument;
    return nullptr;
}

PLDocument* PLDocumentRegistry::documentForPath(const QString& path) const
{
    // Canonical paths resolve symbolic links and relative parts, so two spellings of one file
    // match. The result is empty for a file that does not exist, which therefore matches no
    // document.
    const QString wanted = QFileInfo(path).canonicalFilePath();
    if (wanted.isEmpty())
        return nullptr;
    for (PLDocument* document : m_documents)
        if (!document->filePath().isEmpty() && QFileInfo(document->filePath()).canonicalFilePath() == wanted)
            return document;
    return nullptr;
}

void PLDocumentRegistry::addDocument(PLDocument* document)
{
    // Adding a document twice has no effect, and the signal goes out only when the list really
    // changed.
    if (!m_documents.contains(document)) {
        m_documents.append(document);
        emit documentsChanged();
    }
}

void PLDocumentRegistry::removeDocument(PLDocument* document)
{
    if (m_documents.removeOne(document))
        emit documentsChanged();
    // With no document left, the stored point no longer offsets the next window.
    if (m_documents.isEmpty())
        m_hasCascadePoint = false;
}

QString PLDocumentRegistry::nextUntitledName()
{
    // The count only goes up, so closing a document does not free its number: the first name is
    // "Untitled", the second "Untitled 2".
    ++m_untitledCount;
    const QString untitled = PLLocalizedString(QStringLiteral("Untitled"));
    return m_untitledCount == 1 ? untitled : PLLocalizedFormat(QStringLiteral("%@ %d"), untitled, m_untitledCount);
}

PLDocument* PLDocumentRegistry::newDocument()
{
    auto* document = new PLDocument;
    document->setUntitledName(nextUntitledName());
    // Registered before its windows are made, so currentDocument() can already find it when they
    // come up.
    addDocument(document);
    document->makeWindowControllers();
    document->showWindows();
    return document;
}

void PLDocumentRegistry::openDocument(QWidget* window)
{
    PLFilePanel::runOpenPanel(window, [this](const QStringList& paths) {
        // With display set and no error object, a file that fails brings up its own alert and the
        // loop goes on to the next path.
        for (const QString& path : paths)
            openDocumentWithContentsOfURL(path, true, nullptr);
    });
}

PLDocument* PLDocumentRegistry::openDocumentWithContentsOfURL(const QString& argument, bool display, PLDocumentError* error)
{
    QString refused;
    const QString path = PLFileArgument::localPath(argument, &refused);
    // A file that is already open is not read again; its document is returned and the error object
    // is left untouched.
    if (PLDocument* open = path.isEmpty() ? nullptr : documentForPath(path)) {
        if (display)
            open->showWindows();
        return open;
    }
    PLDocumentError failure;
    const QFileInfo info(path);
    const QString type = PLDocumentTypes::typeForPath(path);
    // A save cut short may have left the previous version beside a path that is gone: the
    // reader puts it back.
    if (!refused.isEmpty()) {
        failure = {PLDocumentError::Domain, 0, refused, {}};
    } else if (!info.exists() && TSSaver::interruptedSaveOf(path).isEmpty()) {
        failure = {PLDocumentError::Domain, 0, PLLocalizedString(QStringLiteral("There is no such file.")), {}};
    } else if (type.isEmpty()) {
        failure = {PLDocumentError::Domain, 0, PLLocalizedString(QStringLiteral("The file format of the document is not supported!")), {}};
    } else {
        auto* document = new PLDocument;
        // Type, path, recent entry and registration follow only after a successful read, so a
        // failed one leaves no trace in the list or the recent documents.
        if (document->readFromURL(info.absoluteFilePath(), type, &failure)) {
            document->setFileType(type);
            document->setFileURL(info.absoluteFilePath());
            PLRecentDocuments::noteDocument(info.absoluteFilePath(), PLDocumentTypes::mimeType(type));
            addDocument(document);
            document->makeWindowControllers();
            if (display)
                document->showWindows();
            return document;
        }
        // The document was never added to the list, so it can be deleted directly. A reader that
        // failed without giving a reason gets a general one here, so the caller always receives a
        // set error.
        delete document;
        if (!failure.isSet())
            failure = {PLDocumentError::Domain, 0, PLLocalizedString(QStringLiteral("The file could not be read.")), {}};
    }
    if (error) {
        *error = failure;
    } else if (display) {
        // Shown as "could not be opened", then what the reader said.
        PLDocumentError shown = failure;
        // The headline takes the place of the reader's reason, which moves into the details above
        // its suggestion; empty parts add no blank line. A refused argument is quoted as it was
        // given instead of as a file name.
        shown.reason = PLLocalizedFormat(QStringLiteral("The document “%@” could not be opened."),
                                         refused.isEmpty() ? info.fileName() : argument);
        QStringList details;
        for (const QString& part : {failure.reason, failure.recoverySuggestion})
            if (!part.isEmpty())
                details.append(part);
        shown.recoverySuggestion = details.join(u'\n');
        PLDocument* current = currentDocument();
        presentError(shown, current ? static_cast<QWidget*>(current->mainWindow()) : nullptr);
    }
    return nullptr;
}

void PLDocumentRegistry::presentError(const PLDocumentError& error, QWidget* window)
{
    PLAlert::Content content;
    content.warning = true;
    content.message = error.reason;
    content.informativeText = error.recoverySuggestion;
    PLAlert::show(window, content, {});
}

void PLDocumentRegistry::closeAllDocuments(std::function<void(bool)> completion)
{
    // Guarded pointers turn null if a document is deleted while the review waits for an answer,
    // and closeNext() then skips it.
    QList<QPointer<PLDocument>> remaining;
    for (PLDocument* document : m_documents)
        remaining.append(document);
    closeNext(remaining, std::move(completion));
}

void PLDocumentRegistry::closeNext(QList<QPointer<PLDocument>> remaining, std::function<void(bool)> completion)
{
    // Checked again at each step, since documents may have closed or gone while an earlier one was
    // being asked about.
    while (!remaining.isEmpty() && (!remaining.first() || remaining.first()->isClosed()))
        remaining.removeFirst();
    if (remaining.isEmpty()) {
        if (completion)
            completion(true);
        return;
    }
    PLDocument* document = remaining.takeFirst();
    // The next document is asked only from this callback, and the first refusal ends the chain.
    // With three documents where the second refuses, the first is closed, the third is never asked
    // and completion gets false.
    document->performClose([this, remaining, completion](bool closed) {
        if (!closed) {
            if (completion)
                completion(false);
            return;
        }
        closeNext(remaining, completion);
    });
}

void PLDocumentRegistry::arrangeInFront()
{
    // Raised in list order, so the window of the document added last ends up in front.
    for (PLDocument* document : m_documents)
        if (document->mainWindow()) {
            document->mainWindow()->show();
            document->mainWindow()->raise();
        }
}

void PLDocumentRegistry::cascadeWindow(PLDocumentWindow* window)
{
    QPoint topLeft = window->geometry().topLeft();
    // The last placed window counts where it is now, even if it was moved since. The stored point
    // serves when that window is gone or is the one being placed. From (100, 100) the new window
    // goes to (122, 122).
    if (m_lastPlaced && m_lastPlaced != window)
        topLeft = m_lastPlaced->geometry().topLeft() + QPoint(CascadeOffset, CascadeOffset);
    else if (m_hasCascadePoint)
        topLeft = m_cascadePoint + QPoint(CascadeOffset, CascadeOffset);
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect available = screen->availableGeometry();
        // The upper left quarter of the window must fit the available area, otherwise the cascade
        // starts again near its corner. On a 1920 by 1080 area at (0, 0), an 800 by 600 window at
        // (1540, 100) would need 400 pixels to the right, past the edge, so it goes to (22, 22).
        if (!available.contains(QRect(topLeft, QSize(qMin(window->width(), available.width()) / 2, qMin(window->height(), available.height()) / 2))))
            topLeft = available.topLeft() + QPoint(CascadeOffset, CascadeOffset);
    }
    window->setGeometry(QRect(topLeft, window->geometry().size()));
    setCascadePoint(window);
}

void PLDocumentRegistry::setCascadePoint(QWidget* window)
{
    // Both are kept because the pointer clears itself when the window is deleted, while the point
    // remains.
    m_lastPlaced = window;
    m_cascadePoint = window->geometry().topLeft();
    m_hasCascadePoint = true;
}

void PLDocumentRegistry::setAutosavingDelay(double seconds)
{
    // Zero or negative values stop the timer. The milliseconds are capped at the largest int
    // before the conversion, which would otherwise overflow: 30 seconds become 30000, while
    // 3000000 seconds are cut to 2147483647.
    m_autosavingDelay = seconds > 0 ? seconds : 0;
    if (m_autosavingDelay > 0)
        m_autosaveTimer->start(int(qMin(m_autosavingDelay * 1000.0, 2147483647.0)));
    else
        m_autosaveTimer->stop();
}

void PLDocumentRegistry::autosaveDocuments()
{
    // Loops over a copy, so a change to the list during a save does not disturb the iteration. A
    // document whose model is held is passed over and looked at again on the next timeout.
    for (PLDocument* document : QList<PLDocument*>(m_documents))
        if (document->hasUnautosavedChanges() && !document->isModelHeld())
            document->perform([document] { document->autosave(); });
}

void PLDocumentRegistry::endEventGroups()
{
    // A copy again, in case handling the end of the event adds or removes documents.
    for (PLDocument* document : QList<PLDocument*>(m_documents))
        document->noteEventEnded();
}
