#pragma once

class PLDocument;
class QTimer;

// The close worker: closes and releases a closed document's model after its window has gone,
// at the lowest priority, so that closing a large workbook does not hold up the window.
// The engine's objects share process-wide state (the style registry that every freed style
// leaves), so the release runs on the main thread's next idle turn rather than on a thread
// of its own, where it would race the open workbooks and any other closing one.
class PLCloseDocument {
public:
    explicit PLCloseDocument(PLDocument* document);
    ~PLCloseDocument();

    // Schedules the release; the worker deletes itself when it is done.
    void startThread();

    // Runs every scheduled release now (tests and the end of the program).
    static void waitForAll();
    static int runningCount();

private:
    void run();

    PLDocument* m_document;
    QTimer* m_timer = nullptr;
};
