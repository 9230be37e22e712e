/*
 * Offers the newest crash report in a modal dialog and, when an address is set, hands it to an
 * uploader that outlives the dialog. The launch check compares the log's time with the stored
 * moment, runs the dialog and hooks a message box to the outcome. Two paths store a new moment:
 * reject(), which cancel() and the close button lead to, and a send that ended well. A failed send
 * stores nothing, so the comparison succeeds again at the next launch.
 */
#include "PLCrashReportController.h"

#include "PLCrashReportUploader.h"
#include "UserDefaults.h"
#include "PlenarLog.h"

#include <QApplication>
#include <QDateTime>
#include <QDebug>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

PLCrashReportController::PLCrashReportController(const PLCrashLog& log, const QUrl& address, QWidget* parent)
    : QDialog(parent)
    , m_log(log)
    , m_address(address)
{
    setWindowTitle(tr("Crash Report"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Plenar quit unexpectedly the last time it ran."), this));
    m_crashlog = new QPlainTextEdit(m_log.newestReport(), this);
    m_crashlog->setReadOnly(true);
    m_crashlog->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* buttons = new QDialogButtonBox(this);
    // Only this branch creates the e-mail and description fields. In the other they stay null,
    // which is why their getters and setters test the pointers.
    if (m_address.isValid()) {
        auto* form = new QFormLayout;
        m_eMailAddress = new QLineEdit(this);
        form->addRow(tr("E-Mail:"), m_eMailAddress);
        layout->addLayout(form);
        m_description = new QPlainTextEdit(tr("Please describe the steps leading to the crash."), this);
        m_description->selectAll();
        layout->addWidget(m_description);
        layout->addWidget(m_crashlog);
        buttons->addButton(tr("Send Report"), QDialogButtonBox::AcceptRole);
        buttons->addButton(QDialogButtonBox::Cancel);
        // The lambda lets submit() use its default time limit, as the accepted signal carries no
        // arguments.
        connect(buttons, &QDialogButtonBox::accepted, this, [this] { submit(); });
        m_description->setFocus();
    } else {
        layout->addWidget(m_crashlog);
        auto* where = new QLabel(tr("No address for crash reports is set. The report is kept in %1.").arg(m_log.path()), this);
        where->setTextInteractionFlags(Qt::TextSelectableByMouse);
        where->setWordWrap(true);
        layout->addWidget(where);
        buttons->addButton(QDialogButtonBox::Close);
    }
    // Both the Cancel and the Close button have the reject role, so this one connection serves
    // either form of the window.
    connect(buttons, &QDialogButtonBox::rejected, this, &PLCrashReportController::cancel);
    layout->addWidget(buttons);
    resize(560, 480);
}

PLCrashReportController::~PLCrashReportController() = default;

QString PLCrashReportController::report() const
{
    return m_crashlog->toPlainText();
}

QString PLCrashReportController::description() const
{
    return m_description ? m_description->toPlainText() : QString();
}

QString PLCrashReportController::eMailAddress() const
{
    return m_eMailAddress ? m_eMailAddress->text() : QString();
}

void PLCrashReportController::setEMailAddress(const QString& address)
{
    if (m_eMailAddress)
        m_eMailAddress->setText(address);
}

void PLCrashReportController::setDescription(const QString& description)
{
    if (m_description)
        m_description->setPlainText(description);
}

void PLCrashReportController::reportDealtWith()
{
    // Milliseconds become seconds with a fraction, the unit hasReportAfter() compares with:
    // 1700000000500 gives 1700000000.5.
    PLCrashLog::setLastReportDate(double(QDateTime::currentMSecsSinceEpoch()) / 1000.0);
}

void PLCrashReportController::cancel()
{
    reject();
}

void PLCrashReportController::reject()
{
    // Every rejection passes here, since QDialog turns Escape and the window's close button into
    // this virtual call.
    reportDealtWith();
    QDialog::reject();
}

PLCrashReportUploader* PLCrashReportController::submit(int timeoutMilliseconds)
{
    if (!m_address.isValid())
        return nullptr;
    // The uploader belongs to the application: the window closes at once.
    auto* uploader = new PLCrashReportUploader(QCoreApplication::instance());
    // The uploader is the context object and the lambda does not capture the dialog, so this still
    // runs after the dialog has been destroyed. That works because reportDealtWith() is static.
    connect(uploader, &PLCrashReportUploader::finished, uploader, [uploader](bool sent, int, const QString& error) {
        if (sent)
            reportDealtWith();
        else
            qWarning().noquote() << "Crash report error:" << error;
        // Deletion waits for the event loop: the signal is still being delivered, and listeners
        // connected later have yet to get it.
        uploader->deleteLater();
    });
    // Announced before the upload starts, so that a listener is connected before the outcome can
    // arrive.
    emit uploadStarted(uploader);
    // The three texts are read from the fields now, while the window still exists.
    uploader->upload(m_address, PLCrashReportUploader::formText(eMailAddress(), description(), report()), timeoutMilliseconds);
    // Closes the window without storing the moment; that is left to the outcome of the send.
    accept();
    return uploader;
}

void PLCrashReportCheckForCrash(const PLCrashLog& log, QWidget* parent)
{
    try {
        if (!log.hasReportAfter(PLCrashLog::lastReportDate()))
            return;
        PLCrashReportController controller(log, PLCrashReportUploader::configuredAddress(), parent);
        // Told once the send has ended, while the program goes on.
        QObject::connect(&controller, &PLCrashReportController::uploadStarted, [](PLCrashReportUploader* uploader) {
            // The application is the context here, because the controller is a local variable that
            // is gone by the time a slow send ends.
            QObject::connect(uploader, &PLCrashReportUploader::finished, qApp, [](bool sent) {
                auto* box = new QMessageBox(sent ? QMessageBox::Information : QMessageBox::Warning,
                                            sent ? QObject::tr("Crash report submitted") : QObject::tr("Crash report error"),
                                            sent ? QObject::tr("Thank you for your support!")
                                                 : QObject::tr("An error occurred submitting the crash report!"));
                // The box has no parent and is shown without blocking, so it has to delete itself
                // when closed.
                box->setAttribute(Qt::WA_DeleteOnClose);
                box->show();
            });
        });
        controller.exec();
    } catch (const std::exception& exception) {
        qCWarning(plenarLog).noquote() << QStringLiteral("Exception during check for crash: %1").arg(QString::fromLocal8Bit(exception.what()));
    }
}
