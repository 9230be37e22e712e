#pragma once

#include "RefCounted.h"
#include "TSTypes.h"
#include "TSView.h"

#include <QPointer>

class PLDocument;
class PLEditViewDelegate;
class QMenu;
class QTimer;
class TSSheet;

// The program's sheet view: one per sheet per pane. It shows its sheet through the engine
// view and turns mouse clicks, drags and the window's navigation actions into selection
// changes, block moves and cell input. It never takes the keyboard focus itself: keys reach
// it from the document window.
//
// Modifiers are read from the flags the view last saw, not from the current event. The
// original platform's keys are read as Command → Ctrl, Option → Alt, Control → Meta: Shift
// extends, Ctrl moves the current cell inside a range, Alt copies a dragged block, Meta
// (with Ctrl for whole lines) moves the selected block with the arrows.
class PLEditView : public TSView {
    Q_OBJECT
public:
    static constexpr Qt::KeyboardModifier CommandKey = Qt::ControlModifier;
    static constexpr Qt::KeyboardModifier OptionKey = Qt::AltModifier;
    static constexpr Qt::KeyboardModifier ControlKey = Qt::MetaModifier;

    // The navigation and editing actions the window sends.
    enum class Action {
        MoveRight, MoveLeft, MoveDown, MoveUp,
        MoveRightAndModifySelection, MoveLeftAndModifySelection, MoveDownAndModifySelection, MoveUpAndModifySelection,
        MoveWordRight, MoveWordLeft, MoveToEndOfParagraph, MoveToBeginningOfParagraph,
        MoveWordRightAndModifySelection, MoveWordLeftAndModifySelection,
        MoveParagraphForwardAndModifySelection, MoveParagraphBackwardAndModifySelection,
        MoveToBeginningOfDocument, MoveToEndOfDocument, MoveToBeginningOfLine, MoveToEndOfLine,
        MoveToBeginningOfDocumentAndModifySelection, MoveToEndOfDocumentAndModifySelection,
        MoveToBeginningOfLineAndModifySelection, MoveToEndOfLineAndModifySelection,
        MoveForward, MoveBackward, MoveForwardAndModifySelection, MoveBackwardAndModifySelection,
        PageUp, PageDown, ScrollPageUp, ScrollPageDown,
        InsertTab, InsertBacktab, InsertNewline,
    };

    explicit PLEditView(PLDocument* document = nullptr, QWidget* parent = nullptr);
    ~PLEditView() override;

    PLDocument* document() const;
    void setDocument(PLDocument* document);
    TSSheet* sheet() const { return m_sheet.get(); }
    void setSheet(TSSheet* sheet);

    // --- Pointing delegate: gets hover, and clicks on cells while a formula is typed.
    PLEditViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(PLEditViewDelegate* delegate);
    void mouseMovedToPoint(_TSPoint point);
    _TSPoint movedToPoint() const { return m_movedToPoint; }

    // --- Modifiers and the Tab run
    Qt::KeyboardModifiers modifier() const { return m_modifier; }
    void setModifier(Qt::KeyboardModifiers modifier) { m_modifier = modifier; }
    // Records the flags; a change re-sends the hovered cell so that hints follow.
    void flagsChanged(Qt::KeyboardModifiers modifier);
    int firstTabColumn() const { return m_firstTabColumn; }

    // --- Keyboard navigation
    void perform(Action action);
    void previousUnlockedCell(_TSPoint point);
    void nextUnlockedCell(_TSPoint point);
    void markDirtyRectForPoint(_TSPoint point);
    // Where cells lie in this widget's pixels (for the editor laid over them).
    QRect cellWidgetRect(_TSPoint from, _TSPoint to) const;
    bool endInputAndSwitchSheet(bool switchBack);

    // --- Mouse selection (also called by the headers)
    void mouseDownAtPoint(_TSPoint point, const QMouseEvent* event);
    void mouseDragToPoint(_TSPoint point);
    void selectColumnAtIndex(int column);
    void selectRowAtIndex(int row);
    // Presses and drags in the headers, with the pointer's screen position.
    void mouseDownInColumnHeader(QWidget* header, QPointF globalPosition);
    void mouseDownInRowHeader(QWidget* header, QPointF globalPosition);
    void mouseDraggedInHeader(QPointF globalPosition);
    void mouseUpInHeader();
    bool isDragging() const { return m_drag; }
    bool isTracking() const { return m_tracking != Tracking::None; }

    // A two-finger swipe: left or up shows the previous sheet, right or down the next.
    void swipe(qreal deltaX, qreal deltaY);
    // Image files dropped on the view go to the document at the page and point under them.
    bool dropFiles(const QStringList& paths, QPointF widgetPosition);

    // Sheet changes also reach the editing state.
    void sheetChanged(const Notification& notification) override;
    // The formula bar follows the current cell.
    void selectionChanged(const Notification& notification) override;
    // A point of this widget in the view's units.
    TSPointF viewPointForWidgetPoint(QPointF widgetPoint) const { return viewPoint(widgetPoint); }

    // --- Context menus (PLEditViewMenus.cpp): copies of main-menu items, built on first
    // use. A click outside the selection selects what was clicked first; none for a click
    // outside the sheet or one that ends running input elsewhere.
    QMenu* menuForEvent(QPointF widgetPosition);
    QMenu* menuForEventInColumnHeader(QWidget* header, QPointF globalPosition);
    QMenu* menuForEventInRowHeader(QWidget* header, QPointF globalPosition);
    QMenu* defaultCellMenu();
    QMenu* defaultGraphicMenu();
    QMenu* defaultColumnHeaderMenu();
    QMenu* defaultRowHeaderMenu();
    // Brings a context menu's items up to date and shows it.
    void popUpMenu(QMenu* menu, QPoint globalPosition);

    // Called when the view may beep; tests count.
    static void beep();
    static int beepCount();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    enum class Tracking { None, Cells, Columns, Rows };

    TSPointF viewPoint(const QPointF& widgetPoint) const;
    // Where the pointer last seen is now, in this view's units: the view may have scrolled
    // under a resting pointer since.
    TSPointF trackedPoint() const;
    // One event of a held button: a real move, or the timer standing in for the last one.
    void trackCells(TSPointF location);
    void trackLines(TSPointF location);
    void endTracking();
    void startPeriodic();
    void mouseDownInHeader(QWidget* header, QPointF globalPosition, bool columns);
    void scrollToCell(_TSPoint point);
    QMenu* menuForEventInHeader(QWidget* header, QPointF globalPosition, bool columns);
    QMenu* buildMenu(const QList<const char*>& commands);
    void selectOne(_TSPoint point);
    void selectRange(_TSPoint from, _TSPoint to, _TSPoint scrollTo);
    // One-cell steps, block moves and whole-line moves along an axis.
    void moveStep(bool vertical, bool forward);
    void modifyStep(bool vertical, bool forward, bool toNonEmpty);
    void moveToNonEmpty(bool vertical, bool forward);
    void moveToEnd(bool vertical, bool forward, bool modify);
    void pageMove(bool down);
    void tabOrReturn(Action action);
    int nextVisible(bool vertical, int index, bool forward) const;
    int nextNonEmpty(bool vertical, int index, int other, bool forward) const;

    QPointer<PLDocument> m_document;
    Ref<TSSheet> m_sheet;
    PLEditViewDelegate* m_delegate = nullptr;
    Qt::KeyboardModifiers m_modifier;
    bool m_drag = false;
    _TSPoint m_dragStart = TSNotFoundPoint;
    _TSPoint m_movedToPoint = TSNotFoundPoint;
    int m_firstTabColumn = -1;

    // The state of one held button.
    Tracking m_tracking = Tracking::None;
    QTimer* m_periodic = nullptr;
    int m_counter = 0;
    _TSPoint m_last = TSNotFoundPoint;
    TSPointF m_pressLocation;
    QPointer<QWidget> m_trackSource;
    QPointF m_trackGlobal;
    int m_lineStart = 0;
    QMenu* m_cellMenu = nullptr;
    QMenu* m_graphicMenu = nullptr;
    QMenu* m_columnHeaderMenu = nullptr;
    QMenu* m_rowHeaderMenu = nullptr;
};
