#include "PLProgressWindow.h"

#include <QProgressDialog>

PLProgressWindow& PLProgressWindow::shared()
{
    static PLProgressWindow window;
    return window;
}

void PLProgressWindow::open(const QString& title)
{
    m_title = title;
    m_open = true;
    m_lastRedraw = 0;
    m_started.start();
}

bool PLProgressWindow::isVisible() const
{
    return m_dialog && m_dialog->isVisible();
}

void PLProgressWindow::setProgress(double progress)
{
    if (!m_open)
        return;
    const qint64 elapsed = m_started.elapsed();
    if (elapsed < ShowAfterMs)
        return;
    if (m_dialog && elapsed < m_lastRedraw + RedrawEveryMs)
        return;
    if (!m_dialog) {
        m_dialog = new QProgressDialog(m_title, QString(), 0, 1000);
        m_dialog->setWindowTitle(QStringLiteral("Plenar"));
        m_dialog->setMinimumDuration(0);
        m_dialog->setAutoClose(false);
        m_dialog->setAutoReset(false);
        m_dialog->show();
    }
    m_lastRedraw = elapsed;
    m_dialog->setValue(int(qBound(0.0, progress, 1.0) * 1000));
    m_dialog->repaint();
}

void PLProgressWindow::close()
{
    m_open = false;
    if (m_dialog) {
        m_dialog->close();
        delete m_dialog.data();
    }
}
