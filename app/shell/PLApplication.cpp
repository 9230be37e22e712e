#include "PLApplication.h"

#include "AppController.h"
#include "Exception.h"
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
    try {
        return QApplication::notify(receiver, event);
    } catch (const Exception& e) {
        AppController::shared().handleException(e.reason());
    } catch (const std::exception& e) {
        AppController::shared().handleException(QString::fromUtf8(e.what()));
    } catch (...) {
        AppController::shared().handleException(QStringLiteral("Unknown error"));
    }
    return false;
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
