#pragma once

#include <QPointer>
#include <QString>
#include <functional>

class QProgressDialog;

// The application's one progress window for opening, saving, printing and exporting. The
// work runs on the main thread, so the window appears only once a task has run longer than
// 1.5 seconds and then redraws at most every 0.25 seconds.
class PLProgressWindow {
public:
    static PLProgressWindow& shared();

    // Title, bar at 0, first redraw not before 1.25 s from now (plus the redraw interval).
    // A second task while one runs only resets these. The window is not shown.
    void open(const QString& title);
    // 0..1: the bar takes the value at once; the window shows and redraws only when more
    // than the redraw interval has passed since the last redraw moment.
    void setProgress(double progress);
    // The value, shown and drawn at once whatever the time.
    void setProgressNow(double progress);
    void close();

    bool isOpen() const { return m_open; }
    bool isVisible() const;
    double progress() const { return m_progress; }
    QString title() const { return m_title; }

    static constexpr qint64 FirstRedrawDelayMs = 1250;
    static constexpr qint64 RedrawEveryMs = 250;

    // Milliseconds of a monotonic clock; tests pass a clock they move by hand.
    using Clock = std::function<qint64()>;
    static void setClockForTesting(Clock clock);

private:
    PLProgressWindow() = default;
    void show();
    void redraw();

    QPointer<QProgressDialog> m_dialog;
    qint64 m_lastProgressUpdate = 0;
    double m_progress = 0.0;
    QString m_title;
    bool m_open = false;
};
