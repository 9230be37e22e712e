/*
 * A floating tool window with a strip of pane buttons on top, the pane area below and a size grip
 * in the corner. Pane keys, resizing and closing are passed to the window controller, while undo
 * and redo go to the shared current document. On each activation the panel borrows the document
 * window's actions, so their shortcuts also work while the panel is active.
 */
#include "PLInspectorWindow.h"

#include "PLDocument.h"
#include "PLInspectorController.h"
#include "PLInspectorImages.h"
#include "PLInspectorWindowController.h"
#include "PLInsprectorMatrix.h"

#include "PLDocumentWindow.h"

#include <QAction>
#include <QPointer>

#include <algorithm>
#include <QCloseEvent>
#include <QShortcut>
#include <QSizeGrip>

PLInspectorWindow::PLInspectorWindow(PLInspectorWindowController* controller, int panes)
    : QWidget(nullptr, Qt::Tool)
    , m_controller(controller)
    , m_matrix(new PLInsprectorMatrix(panes, this))
    , m_paneArea(new QWidget(this))
    , m_grip(new QSizeGrip(this))
{
    setObjectName(QStringLiteral("inspectorWindow"));
    // Showing a panel leaves the document window active.
    setAttribute(Qt::WA_ShowWithoutActivating);
    m_grip->hide();
    // Shift with Tab can arrive as Backtab or as Tab, so both sequences are registered, and both
    // are passed on as Tab with Control and Shift.
    const struct {
        QKeySequence keys;
        int key;
        Qt::KeyboardModifiers modifiers;
    } steps[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_Tab), Qt::Key_Tab, Qt::ControlModifier},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier},
    };
    for (const auto& step : steps) {
        auto* shortcut = new QShortcut(step.keys, this);
        // Copied so that the lambda can hold them by value; the table is gone once the constructor
        // returns.
        const int key = step.key;
        const Qt::KeyboardModifiers modifiers = step.modifiers;
        connect(shortcut, &QShortcut::activated, this, [this, key, modifiers] { performKeyEquivalent(key, modifiers); });
    }
    const std::pair<QKeySequence::StandardKey, bool> history[] = {{QKeySequence::Undo, false}, {QKeySequence::Redo, true}};
    for (const auto& [keys, redo] : history) {
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, [redo = redo] {
            // Looked up at each key press, since the current document can change during the
            // panel's life.
            PLDocument* document = PLInspectorController::sharedInstance().currentDocument();
            if (document && !document->isClosed())
                document->perform([document, redo] { redo ? document->redo() : document->undo(); });
        });
    }
    // 272 by 29: just the button row, with no height left for the pane area.
    resize(PLInspectorImages::PaneWidth, PLInspectorImages::ButtonHeight);
}

UndoManager* PLInspectorWindow::undoManager() const
{
    PLDocument* document = PLInspectorController::sharedInstance().currentDocument();
    return document ? document->undoManager() : nullptr;
}

bool PLInspectorWindow::performKeyEquivalent(int key, Qt::KeyboardModifiers modifiers)
{
    return m_controller && m_controller->performKeyEquivalent(key, modifiers);
}

bool PLInspectorWindow::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        adoptMenuKeys();
    return QWidget::event(event);
}

void PLInspectorWindow::adoptMenuKeys()
{
    for (const QPointer<QAction>& action : m_menuKeys)
        if (action)
            removeAction(action);
    // Emptied before the early return, so without an open document no borrowed keys remain.
    m_menuKeys.clear();
    PLDocument* document = PLInspectorController::sharedInstance().currentDocument();
    if (!document || document->isClosed() || !document->mainWindow())
        return;
    // Through the window's own shortcut map a field keeps the keys it overrides (Ctrl+C, V,
    // Z in a text field); the panel's own keys stay its own, since a key two actions share
    // would run neither.
    QList<QKeySequence> own;
    // Direct children only, which covers the shortcuts made in the constructor but not those
    // deeper inside a pane.
    for (const QShortcut* shortcut : findChildren<QShortcut*>(Qt::FindDirectChildrenOnly))
        own += shortcut->keys();
    // One shared key leaves out the whole action: an undo action on the standard undo key is
    // skipped, and the panel's own shortcut handles that key.
    for (QAction* action : document->mainWindow()->actions()) {
        const QList<QKeySequence> keys = action->shortcuts();
        if (keys.isEmpty() || std::any_of(keys.begin(), keys.end(), [&](const QKeySequence& k) { return own.contains(k); }))
            continue;
        addAction(action);
        m_menuKeys.append(action);
    }
}

void PLInspectorWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int top = PLInspectorImages::ButtonHeight;
    m_matrix->setGeometry(0, 0, width(), top);
    // At a height of 329 the pane area gets 300; in a window lower than the button row it gets 0
    // instead of a negative height.
    m_paneArea->setGeometry(0, top, width(), qMax(0, height() - top));
    m_grip->move(width() - m_grip->sizeHint().width(), height() - m_grip->sizeHint().height());
    m_grip->raise();
    if (m_controller)
        m_controller->paneAreaResized();
}

void PLInspectorWindow::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (m_controller)
        m_controller->windowWillClose();
}
