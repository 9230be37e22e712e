#include "PLApplication.h"

#include "AppController.h"
#include "PLGuardedCall.h"
#include "NotificationCenter.h"

#include <QDialog>
#include <QList>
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

namespace {

// The sheets now open, in the order they began; only the main thread touches the list. They
// are held as objects: one may be on its way out (destroyed is told from ~QObject).
QList<QPointer<QObject>>& openSheets()
{
    static QList<QPointer<QObject>> sheets;
    return sheets;
}

// A sheet that ends leaves the list; "endSheet" follows on a later turn.
void sheetEnded(const QObject* sheet)
{
    QList<QPointer<QObject>>& sheets = openSheets();
    const qsizetype before = sheets.size();
    sheets.removeIf([sheet](const QPointer<QObject>& open) { return !open || open.data() == sheet; });
    if (sheets.size() != before)
        QMetaObject::invokeMethod(qApp, &PLApplication::sendEndNotification, Qt::QueuedConnection);
}

} // namespace

void PLApplication::beginSheet(QDialog* sheet)
{
    sheet->setWindowModality(Qt::WindowModal);
    if (!sheet->property("PLSheetWatched").toBool()) {
        sheet->setProperty("PLSheetWatched", true);
        QObject::connect(sheet, &QDialog::finished, qApp, [sheet] { sheetEnded(sheet); });
        QObject::connect(sheet, &QObject::destroyed, qApp, [sheet] { sheetEnded(sheet); });
    }
    if (!openSheets().contains(static_cast<QObject*>(sheet)))
        openSheets().append(static_cast<QObject*>(sheet));
    sheet->open();
    NotificationCenter::defaultCenter().post(BeginSheetNotification, nullptr);
}

void PLApplication::endSheet(QDialog* sheet, int returnCode)
{
    QPointer<QDialog> guard(sheet);
    QMetaObject::invokeMethod(qApp, [guard, returnCode] {
        // A sheet begun here tells its own end, also when it went away first; any other
        // dialog is told here.
        if (!guard)
            return;
        const bool watched = guard->property("PLSheetWatched").toBool();
        guard->done(returnCode);
        if (!watched)
            QMetaObject::invokeMethod(qApp, &PLApplication::sendEndNotification, Qt::QueuedConnection);
    }, QThread::currentThread() == qApp->thread() ? Qt::DirectConnection : Qt::QueuedConnection);
}

QDialog* PLApplication::attachedSheet(const QWidget* window)
{
    if (!window)
        return nullptr;
    for (const QPointer<QObject>& open : std::as_const(openSheets())) {
        auto* sheet = qobject_cast<QDialog*>(open.data());
        if (sheet && sheet->isVisible() && sheet->parentWidget() && sheet->parentWidget()->window() == window->window())
            return sheet;
    }
    return nullptr;
}

void PLApplication::sendEndNotification()
{
    NotificationCenter::defaultCenter().post(EndSheetNotification, nullptr);
}
