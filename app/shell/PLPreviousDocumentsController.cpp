/*
 * Keeps the URLs of documents closing during a quit in an optional list and stores them in the
 * user defaults when the last registered document closes. Whether the optional holds a value is
 * itself the recording switch, so setQuit(true) has to come before the documents close. At launch
 * the stored strings are read back and opened through a chain of zero-delay timers.
 */
#include "PLPreviousDocumentsController.h"

#include "PLDocument.h"
#include "PLDocumentRegistry.h"
#include "UserDefaults.h"

#include <QTimer>
#include <QUrl>

PLPreviousDocumentsController& PLPreviousDocumentsController::sharedInstance()
{
    static PLPreviousDocumentsController controller;
    return controller;
}

void PLPreviousDocumentsController::setQuit(bool quit)
{
    // An empty list means recording with nothing noted yet; a reset optional means no recording.
    // Calling this again with true drops what was noted.
    if (quit)
        m_documentURLs = QStringList();
    else
        m_documentURLs.reset();
}

void PLPreviousDocumentsController::addDocument(PLDocument* document)
{
    if (m_documentURLs && !document->filePath().isEmpty()) {
        const QString url = QUrl::fromLocalFile(document->filePath()).toString();
        if (!url.isEmpty())
            m_documentURLs->append(url);
    }
    // The last document closing: what was recorded is the list for the next launch.
    const QList<PLDocument*> open = PLDocumentRegistry::shared().documents();
    // The closing document must still be registered at this point, or the comparison fails and
    // nothing is stored. Without a recording, the last close removes the key.
    if (open.size() == 1 && open.first() == document) {
        UserDefaults& defaults = UserDefaults::standard();
        if (m_documentURLs && !m_documentURLs->isEmpty())
            {
            QVariantList list;
            for (const QString& url : *m_documentURLs)
                list.append(url);
            defaults.setValue(PreviousDocumentURLsKey, list);
        }
        else
            defaults.removeValue(PreviousDocumentURLsKey);
    }
}

void PLPreviousDocumentsController::openPreviousDocuments()
{
    QStringList urls;
    for (const QVariant& entry : UserDefaults::standard().arrayForKey(PreviousDocumentURLsKey))
        if (!entry.toString().isEmpty())
            urls.append(entry.toString());
    if (!urls.isEmpty())
        openNext(urls);
}

void PLPreviousDocumentsController::openNext(QStringList urls)
{
    // One document per turn of the event loop, in the stored order.
    const QString url = urls.takeFirst();
    // The remaining URLs travel in the lambda, and openNext needs a list that isn't empty, which
    // both callers check.
    QTimer::singleShot(0, [this, url, rest = urls] {
        openDocumentAtURL(url);
        if (!rest.isEmpty())
            openNext(rest);
    });
}

void PLPreviousDocumentsController::openDocumentAtURL(const QString& url)
{
    const QUrl parsed(url);
    const QString path = parsed.isLocalFile() ? parsed.toLocalFile() : QString();
    if (path.isEmpty())
        return;
    // A document that cannot be opened any more is dropped without a message.
    PLDocumentRegistry::shared().openDocumentWithContentsOfURL(path, true, nullptr);
}
