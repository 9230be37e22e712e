#include "PLShortcutValidation.h"

#include "PLDocument.h"
#include "PLDocumentWindow.h"
#include "PLMainMenu.h"
#include "PLMenuValidation.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QTimer>
#include <QWidget>

PLShortcutValidation::PLShortcutValidation(const QHash<QString, QAction*>& actions, PLDocument* document, QObject* parent)
    : QObject(parent)
    , m_actions(actions)
    , m_document(document)
    , m_pending(new QTimer(this))
{
    m_pending->setSingleShot(true);
    m_pending->setInterval(0);
    connect(m_pending, &QTimer::timeout, this, [this] {
        if (m_stale)
            validate();
    });
    // Qt asks the focus widget whether it overrides a key before it matches the shortcuts:
    // the items are brought up to date there.
    qApp->installEventFilter(this);
}

void PLShortcutValidation::markStale()
{
    m_stale = true;
    // Told from inside the change: the pass waits for the turn to end.
    QMetaObject::invokeMethod(m_pending, qOverload<>(&QTimer::start), Qt::QueuedConnection);
}

void PLShortcutValidation::validate()
{
    m_stale = false;
    m_pending->stop();
    if (!m_document)
        return;
    const PLMenuValidation::ClosedMenusPass closed;
    PLMainMenu::validate(m_actions, m_document);
    // The clipboard commands check their own state when they run: the clipboard may change in
    // another program, so their shortcuts stay on while the menus are closed. Undo and Redo
    // look at the stack when they run.
    for (const char* command : {"cut", "copy", "paste", "pasteSpecial", "undo", "redo"})
        if (QAction* a = m_actions.value(QString::fromLatin1(command)); a && PLMenuValidation::works(a))
            a->setEnabled(true);
}

bool PLShortcutValidation::eventFilter(QObject* watched, QEvent* event)
{
    if (m_stale && event->type() == QEvent::ShortcutOverride && m_document && m_document->mainWindow()) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->window() == m_document->mainWindow())
            validate();
    }
    return QObject::eventFilter(watched, event);
}
