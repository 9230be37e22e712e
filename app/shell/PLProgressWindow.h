#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

class QProgressDialog;

// The application's one progress window for opening, saving and exporting. The work runs
// on the main thread, so the window appears only once a task has run longer than 1.5
// seconds and then redraws at most every 0.25 seconds.
class PLProgressWindow {
public:
    static PLProgressWindow& shared();

    void open(const QString& title);
    // 0..1
    void setProgress(double progress);
    void close();

    bool isOpen() const { return m_open; }
    bool isVisible() const;

    static constexpr qint64 ShowAfterMs = 1500;
    static constexpr qint64 RedrawEveryMs = 250;

private:
    PLProgressWindow() = default;

    QPointer<QProgressDialog> m_dialog;
    QElapsedTimer m_started;
    qint64 m_lastRedraw = 0;
    QString m_title;
    bool m_open = false;
};
