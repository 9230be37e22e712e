#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <functional>

class PLDocument;
class PLDocumentWindow;
class QTimer;
class QWidget;
struct PLDocumentError;

// The shared document controller: the open documents, new and open, errors shown to the
// user, the close review of all documents, cascading windows and the autosave timer. It
// also closes each document's event undo group once per turn of the event loop.
class PLDocumentRegistry : public QObject {
    Q_OBJECT
public:
    static PLDocumentRegistry& shared();

    const QList<PLDocument*>& documents() const { return m_documents; }
    // The document of the active window, or null. A panel (a tool window such as an
    // inspector) in front leaves the document whose window was active before current.
    PLDocument* currentDocument() const;
    // A document's window became the active one.
    void noteMainDocument(PLDocument* document) { m_mainDocument = document; }
    PLDocument* documentForPath(const QString& path) const;
    void addDocument(PLDocument* document);
    void removeDocument(PLDocument* document);

    // A new untitled document with its window shown.
    PLDocument* newDocument();
    // The open panel; every chosen file opens.
    void openDocument(QWidget* window);
    // Opens (or brings to the front, when it is open already) the file; null with `error`
    // filled when it could not be read. Without `error` a failure is shown to the user when
    // `display` is set.
    PLDocument* openDocumentWithContentsOfURL(const QString& path, bool display, PLDocumentError* error);
    void presentError(const PLDocumentError& error, QWidget* window);

    // Asks each edited document in turn; `completion` learns whether all may close, and
    // then every document has been closed.
    void closeAllDocuments(std::function<void(bool closedAll)> completion);
    void arrangeInFront();

    // Places a new window down and to the right of the last one placed.
    void cascadeWindow(PLDocumentWindow* window);
    // The next cascaded window goes down and to the right of this one.
    void setCascadePoint(QWidget* window);

    double autosavingDelay() const { return m_autosavingDelay; }
    // Seconds; 0 turns autosaving off.
    void setAutosavingDelay(double seconds);
    // Autosaves every document edited since its last save or autosave.
    void autosaveDocuments();

    // Ends the event's undo groups and counts the documents' changes.
    void endEventGroups();

    static constexpr int CascadeOffset = 22;

signals:
    void documentsChanged();

private:
    PLDocumentRegistry();
    void closeNext(QList<QPointer<PLDocument>> remaining, std::function<void(bool)> completion);
    QString nextUntitledName();

    QList<PLDocument*> m_documents;
    QTimer* m_autosaveTimer = nullptr;
    double m_autosavingDelay = 0;
    int m_untitledCount = 0;
    QPoint m_cascadePoint;
    QPointer<QWidget> m_lastPlaced;
    QPointer<PLDocument> m_mainDocument;
    bool m_hasCascadePoint = false;
};
