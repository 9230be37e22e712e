#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class PLInspectorWindowController;
class PLInsprectorMatrix;
class QSizeGrip;
class QAction;
class UndoManager;

// An inspector panel: a tool window with the row of pane buttons at its top and the shown
// pane below. Undo and Redo typed in it act on the current document; Ctrl+Tab and
// Ctrl+Shift+Tab go to its controller first. A command key its fields leave alone runs the
// front document's menu item, as it would in the document window: its items are taken on
// when the panel becomes active.
class PLInspectorWindow : public QWidget {
    Q_OBJECT
public:
    PLInspectorWindow(PLInspectorWindowController* controller, int panes);

    PLInsprectorMatrix* selectionMatrix() const { return m_matrix; }
    // Where the panes go.
    QWidget* paneArea() const { return m_paneArea; }
    QSizeGrip* resizeIndicator() const { return m_grip; }
    // The current document's undo manager.
    UndoManager* undoManager() const;
    // What the controller did not take of a key goes on as usual.
    bool performKeyEquivalent(int key, Qt::KeyboardModifiers modifiers);

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    PLInspectorWindowController* m_controller;
    PLInsprectorMatrix* m_matrix;
    QWidget* m_paneArea;
    QSizeGrip* m_grip;
    QList<QPointer<QAction>> m_menuKeys;

    void adoptMenuKeys();
};
