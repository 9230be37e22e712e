#pragma once

#include "TSChangeController.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

class PLDocument;
class QProgressDialog;
class TSSheet;

// The Recalculate command: every formula of the active sheet evaluated again behind a
// window-modal progress dialog. The work runs on the main thread and hands the event loop a
// turn at least every SliceMs, so the window repaints, the bar moves and Cancel is heard,
// while the document refuses commands and autosave. Cancelling takes back what the run
// changed, so every formula again agrees with what it reads.
class PLRecalculation : public QObject, private TSChangeProgressDelegate {
    Q_OBJECT
public:
    static PLRecalculation* of(PLDocument* document);

    // Opens the dialog and starts the work on the next turn of the event loop.
    void recalculate();
    bool isRunning() const { return m_running; }
    // Ends a running recalculation at its next slice and takes its changes back.
    void cancel();
    QProgressDialog* progressWindow() const;

    static constexpr int SliceMs = 20;

signals:
    // After the dialog closed; `completed` is false for a cancelled or failed run.
    void finished(bool completed);

private:
    explicit PLRecalculation(PLDocument* document);
    void run(TSSheet* sheet);
    void setProgress(float progress) override;
    bool shouldContinue() override;

    QPointer<PLDocument> m_document;
    QPointer<QProgressDialog> m_progressWindow;
    QElapsedTimer m_slice;
    bool m_running = false;
    bool m_cancelled = false;
};
