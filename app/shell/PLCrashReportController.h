#pragma once

#include <QDialog>
#include <QUrl>

#include "PLCrashLog.h"

class QLineEdit;
class QPlainTextEdit;
class PLCrashReportUploader;

// The window that offers the newest crash report at launch: the user may add an e-mail address
// and a description and send it to the configured address, or cancel. Without an address it
// says where the log is kept. Dealing with the report (cancel, close, or a send that the
// server accepted) stores the moment, so the same report is not offered again; a send that
// fails leaves it to be offered at the next launch. The send runs in the background: the
// launch goes on meanwhile.
class PLCrashReportController : public QDialog {
    Q_OBJECT
public:
    PLCrashReportController(const PLCrashLog& log, const QUrl& address, QWidget* parent = nullptr);
    ~PLCrashReportController() override;

    QString report() const;
    QString description() const;
    QString eMailAddress() const;
    void setEMailAddress(const QString& address);
    void setDescription(const QString& description);

    // Sends the report (the window closes); the uploader outlives the window and tells the
    // outcome through its `finished`. Null without an address.
    PLCrashReportUploader* submit(int timeoutMilliseconds = 30'000);
    // The user leaves the report unsent; it counts as dealt with.
    void cancel();
    // Escape and the window's close button cancel too.
    void reject() override;

    // Stores the moment a report was dealt with.
    static void reportDealtWith();

signals:
    // A send has begun; the uploader lives until it has ended.
    void uploadStarted(PLCrashReportUploader* uploader);

private:
    PLCrashLog m_log;
    QUrl m_address;
    QLineEdit* m_eMailAddress = nullptr;
    QPlainTextEdit* m_description = nullptr;
    QPlainTextEdit* m_crashlog = nullptr;
};

// The check of the launch, before any document window: when the crash log changed after the
// user last dealt with a report, the window above runs modally. Failures are logged and never
// stop the launch.
void PLCrashReportCheckForCrash(const PLCrashLog& log = PLCrashLog(), QWidget* parent = nullptr);
