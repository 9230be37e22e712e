/*
 * Shows a progress dialog for long tasks on the main thread, holding it back by time. open()
 * places the redraw moment in the future, setProgress() compares the clock with it and creates the
 * dialog when due, and close() destroys the dialog. Progress calls outside open() and close() are
 * ignored.
 */
#include "PLProgressWindow.h"

#include <QElapsedTimer>
#include <QProgressDialog>

namespace {

PLProgressWindow::Clock& testClock()
{
    static PLProgressWindow::Clock c;
    return c;
}

qint64 now()
{
    if (testClock())
        return testClock()();
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer.elapsed();
}

} // namespace

PLProgressWindow& PLProgressWindow::shared()
{
    static PLProgressWindow window;
    return window;
}

void PLProgressWindow::setClockForTesting(Clock c)
{
    testClock() = std::move(c);
}

void PLProgressWindow::open(const QString& title)
{
    m_title = title;
    m_open = true;
    m_progress = 0.0;
    // With open() at 0 ms this becomes 1250, and setProgress() returns while the time is at most
    // 1250 + 250, so the window can first appear at 1501 ms.
    m_lastProgressUpdate = now() + FirstRedrawDelayMs;
    if (m_dialog) {
        m_dialog->setLabelText(m_title);
        m_dialog->setValue(0);
    }
}

bool PLProgressWindow::isVisible() const
{
    return m_dialog && m_dialog->isVisible();
}

void PLProgressWindow::setProgress(double progress)
{
    if (!m_open)
        return;
    m_progress = qBound(0.0, progress, 1.0);
    if (m_dialog)
        m_dialog->setValue(int(m_progress * 1000));
    const qint64 time = now();
    if (time <= m_lastProgressUpdate + RedrawEveryMs)
        return;
    show();
    redraw();
    m_lastProgressUpdate = time;
}

void PLProgressWindow::setProgressNow(double progress)
{
    if (!m_open)
        return;
    m_progress = qBound(0.0, progress, 1.0);
    show();
    // The redraw moment stays where it was, so the next setProgress() is still timed from the
    // earlier one.
    redraw();
}

void PLProgressWindow::show()
{
    if (!m_dialog) {
        // The null button text leaves out the cancel button.
        m_dialog = new QProgressDialog(m_title, QString(), 0, 1000);
        m_dialog->setWindowTitle(QStringLiteral("Plenar"));
        m_dialog->setObjectName(QStringLiteral("progressWindow"));
        m_dialog->setMinimumDuration(0);
        // Otherwise reaching 1000 would reset and hide the dialog before close().
        m_dialog->setAutoClose(false);
        m_dialog->setAutoReset(false);
    }
    if (!m_dialog->isVisible()) {
        m_dialog->show();
        m_dialog->raise();
        m_dialog->activateWindow();
    }
}

void PLProgressWindow::redraw()
{
    // The task runs on the main thread: the event loop does not turn until it ends.
    m_dialog->setValue(int(m_progress * 1000));
    m_dialog->repaint();
}

void PLProgressWindow::close()
{
    m_open = false;
    if (m_dialog) {
        m_dialog->close();
        // The QPointer turns null here, which makes the next show() build a new dialog.
        delete m_dialog.data();
    }
}
