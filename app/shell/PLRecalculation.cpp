/*
 * Runs a sheet's recalculation in slices on the main thread, with a dialog for progress and
 * cancelling. recalculate() puts up the dialog and queues run(), which passes this object to the
 * sheet as its progress delegate. The sheet's calls to shouldContinue() let events in, and a
 * cancel heard there sets a flag that stops the work and makes run() undo its group. Each run ends
 * by closing the dialog and emitting finished().
 */
#include "PLRecalculation.h"

#include "Exception.h"
#include "PLApplication.h"
#include "PLDocument.h"
#include "PLDocumentWindow.h"
#include "PLLocalizedFormat.h"
#include "RefCounted.h"
#include "TSSheet.h"
#include "UndoManager.h"
#include "PlenarLog.h"

#include <QCoreApplication>
#include <QDebug>
#include <QProgressDialog>
#include <QTimer>

PLRecalculation* PLRecalculation::of(PLDocument* document)
{
    // The object is a child of its document, so this lookup finds the one made earlier, and it is
    // deleted together with the document.
    if (auto* found = document->findChild<PLRecalculation*>(QString(), Qt::FindDirectChildrenOnly))
        return found;
    return new PLRecalculation(document);
}

PLRecalculation::PLRecalculation(PLDocument* document)
    : QObject(document)
    , m_document(document)
{
}

QProgressDialog* PLRecalculation::progressWindow() const
{
    return m_progressWindow;
}

void PLRecalculation::recalculate()
{
    // A second command during a run is ignored, which keeps one dialog and one undo group at a
    // time.
    if (m_running || !m_document || !m_document->currentSheet())
        return;
    m_running = true;
    m_cancelled = false;
    auto* dialog = new QProgressDialog(m_document->mainWindow());
    dialog->setObjectName(QStringLiteral("recalculationProgress"));
    dialog->setLabelText(PLLocalizedString(QStringLiteral("Recalculating...")));
    dialog->setCancelButtonText(PLLocalizedString(QStringLiteral("Cancel")));
    dialog->setRange(0, 100);
    dialog->setMinimumDuration(0);
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    dialog->setValue(0);
    connect(dialog, &QProgressDialog::canceled, this, &PLRecalculation::cancel);
    m_progressWindow = dialog;
    PLApplication::beginSheet(dialog);
    // The command's own event ends first, so its menu is gone before the work begins.
    Ref<TSSheet> sheet(m_document->currentSheet());
    // The captured Ref keeps the sheet alive until run() returns, even if the document switches or
    // drops it meanwhile.
    QTimer::singleShot(0, this, [this, sheet] { run(sheet.get()); });
}

void PLRecalculation::run(TSSheet* sheet)
{
    PLDocument* document = m_document;
    UndoManager* undo = document ? document->undoManager() : nullptr;
    bool completed = false;
    // The document may have closed, or Cancel been pressed, before this turn came. The work and
    // the undo group are then skipped, but the dialog is still closed and finished(false) sent.
    if (document && !document->isClosed() && !m_cancelled) {
        document->holdModel(true);
        // One group of its own: the event loop turns inside the work must not close it.
        if (undo)
            undo->beginUndoGrouping();
        m_slice.start();
        try {
            sheet->recalculate(this);
            completed = !m_cancelled;
        } catch (const Exception& e) {
            qCWarning(plenarLog).noquote() << QStringLiteral("Exception in recalculationThread:%1").arg(e.reason());
        } catch (const std::exception& e) {
            qCWarning(plenarLog).noquote() << QStringLiteral("Exception in recalculationThread:%1").arg(QString::fromUtf8(e.what()));
        }
        // An exception without a cancel takes the second branch: the group is closed normally and
        // the changes made so far stay as one undoable step, while completed remains false.
        if (undo) {
            if (m_cancelled) {
                // The volatile cells get their old values back and their readers follow them.
                undo->undoNestedGroup();
            } else {
                undo->setActionName(PLLocalizedString(QStringLiteral("Recalculate")));
                undo->endUndoGrouping();
            }
        }
        document->holdModel(false);
    }
    if (m_progressWindow) {
        m_progressWindow->setValue(completed ? 100 : m_progressWindow->value());
        PLApplication::endSheet(m_progressWindow, completed ? 1 : 0);
        m_progressWindow->deleteLater();
        m_progressWindow = nullptr;
    }
    // Cleared before finished() goes out, so a receiver can start the next recalculation directly.
    m_running = false;
    // The values shown may have changed: the inspectors and the formula bar follow once.
    if (m_document && !m_document->isClosed())
        m_document->updateInspector();
    emit finished(completed);
}

void PLRecalculation::cancel()
{
    if (m_running)
        m_cancelled = true;
}

void PLRecalculation::setProgress(float progress)
{
    // The fraction is cut to a whole percent, 0.456 giving 45. After a cancel the bar stays where
    // it is.
    if (m_progressWindow && !m_cancelled)
        m_progressWindow->setValue(qBound(0, int(progress * 100.0f), 100));
}

bool PLRecalculation::shouldContinue()
{

    // Below SliceMs the call costs just a clock reading. The timer restarts after the events are
    // handled, so their time isn't charged to the next slice.
    if (!m_cancelled && m_slice.elapsed() >= SliceMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        m_slice.restart();
    }
    if (m_progressWindow && m_progressWindow->wasCanceled())
        m_cancelled = true;
    // Handling events can close or delete the document, which is why it is tested again here after
    // the events.
    return !m_cancelled && m_document && !m_document->isClosed();
}
