#include "PLApplication.h"

#include "AppController.h"
#include "PLGuardedCall.h"
#include "NotificationCenter.h"

#include <QDialog>
#include <QPointer>
#include <QThread>

PLApplication::PLApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

PLApplication::~PLApplication() = default;

bool PLApplication::notify(QObject* receiver, QEvent* event)
{
    bool result = false;
    PLGuardedCall([&] { result = QApplication::notify(receiver, event); },
                  [](const QString&, const QString& reason) { AppController::shared().handleException(reason); });
    return result;
}

void PLApplication::terminate()
{
    AppController::shared().terminate();
}

void PLApplication::beginSheet(QDialog* sheet)
{
    sheet->setWindowModality(Qt::WindowModal);
    sheet->open();
    NotificationCenter::defaultCenter().post(BeginSheetNotification, nullptr);
}

void PLApplication::endSheet(QDialog* sheet, int returnCode)
{
    QPointer<QDialog> guard(sheet);
    QMetaObject::invokeMethod(qApp, [guard, returnCode] {
        if (guard)
            guard->done(returnCode);
        QMetaObject::invokeMethod(qApp, &PLApplication::sendEndNotification, Qt::QueuedConnection);
    }, QThread::currentThread() == qApp->thread() ? Qt::DirectConnection : Qt::QueuedConnection);
}

void PLApplication::sendEndNotification()
{
    NotificationCenter::defaultCenter().post(EndSheetNotification, nullptr);
}
