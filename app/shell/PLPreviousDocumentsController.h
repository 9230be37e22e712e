#pragma once

#include <QStringList>
#include <optional>

class PLDocument;

// Records, while the program quits, every saved document that closes, and reopens them at
// the next launch one per turn of the event loop.
class PLPreviousDocumentsController {
public:
    static inline const QString PreviousDocumentURLsKey = QStringLiteral("PreviousDocumentURLs");

    static PLPreviousDocumentsController& sharedInstance();

    // Recording is on from the quit until it is cancelled.
    bool isQuitting() const { return m_documentURLs.has_value(); }
    void setQuit(bool quit);
    const std::optional<QStringList>& documentURLs() const { return m_documentURLs; }
    void setDocumentURLs(const std::optional<QStringList>& urls) { m_documentURLs = urls; }

    // Called by every document as it closes.
    void addDocument(PLDocument* document);
    // Queues the documents stored at the last quit.
    void openPreviousDocuments();
    void openDocumentAtURL(const QString& url);

private:
    PLPreviousDocumentsController() = default;
    void openNext(QStringList urls);

    std::optional<QStringList> m_documentURLs;
};
