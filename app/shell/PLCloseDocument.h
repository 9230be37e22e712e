#pragma once

#include <QPointer>

class PLDocument;

// The close worker: closes and releases a closed document's model on a thread of its own at
// the lowest priority, so that freeing a large workbook does not hold up the windows. The
// document object itself is then deleted on the main thread, where its Qt objects live.
class PLCloseDocument {
public:
    explicit PLCloseDocument(PLDocument* document);
    ~PLCloseDocument();

    // Starts the thread; the worker deletes itself when it is done.
    void startThread();

    // Waits until every started worker has finished (tests and the end of the program).
    static void waitForAll();
    static int runningCount();

private:
    void run();

    PLDocument* m_document;
};
