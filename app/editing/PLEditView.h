#pragma once

#include "RefCounted.h"
#include "TSDrawingDelegate.h"
#include "TSTypes.h"
#include "TSView.h"

#include <QPointer>
#include <memory>

class PLAutofilter;
struct PLGraphicDrag;
class PLDocument;
class PLEditViewDelegate;
class PLHeaderFooterRulerView;
class PLHeaderFooterTextView;
class PLRangeMarkers;
struct PLResizeDrag;
class QMenu;
class QTimer;
class TSColumn;
class TSGraphicObject;
class TSRow;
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
class PLEditView : public TSView, public TSDrawingDelegate {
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
        // The first cell of the sheet and the last cell of its used area (Ctrl+Home, Ctrl+End).
        MoveToFirstCell, MoveToLastUsedCell, MoveToFirstCellAndModifySelection, MoveToLastUsedCellAndModifySelection,
        PageUp, PageDown, ScrollPageUp, ScrollPageDown,
        // The whole rows (columns) of the selection, the current cell kept (Shift+Space, Ctrl+Space).
        SelectRows, SelectColumns,
        InsertTab, InsertBacktab, InsertNewline,
    };

    explicit PLEditView(PLDocument* document = nullptr, QWidget* parent = nullptr);
    ~PLEditView() override;

    PLDocument* document() const;
    void setDocument(PLDocument* document);
    TSSheet* sheet() const { return m_sheet.get(); }
    void setSheet(TSSheet* sheet);
    // A header or footer edit ends with page layout.
    void setMode(int mode) override;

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
    // How far an action moves the selected graphics while no cell is selected; (0, 0) for
    // none.
    static QPointF graphicNudge(Action action);
    void previousUnlockedCell(_TSPoint point);
    void nextUnlockedCell(_TSPoint point);
    void markDirtyRectForPoint(_TSPoint point);
    // Where cells lie in this widget's pixels (for the editor laid over them).
    QRect cellWidgetRect(_TSPoint from, _TSPoint to) const;
    QPointF widgetPoint(QPointF viewPoint) const;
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

    // --- Resizing by a header edge (PLEditViewResize.cpp): a press on a line's trailing
    // edge, at a point of the header widget, resizes the line until the release.
    void mouseDownOnEdge(QWidget* header, int index, bool columns, const QMouseEvent* event);
    void resizeColumnIndex(int column, QWidget* header, QPointF local);
    void resizeRowIndex(int row, QWidget* header, QPointF local);
    bool isResizing() const { return m_resize != nullptr; }
    // The line a drag resizes, from its first movement until the release; null otherwise.
    TSColumn* resizeColumn() const;
    TSRow* resizeRow() const;
    // The measurement the floating tip shows during a resize or a graphic's move, empty
    // otherwise.
    const QString& tipText() const { return m_tip; }
    bool isTracking() const { return m_tracking != Tracking::None; }

    // A two-finger swipe: left or up shows the previous sheet, right or down the next.
    void swipe(qreal deltaX, qreal deltaY);
    // Image files dropped on the view go to the document at the page and point under them.
    bool dropFiles(const QStringList& paths, QPointF widgetPosition);

    // --- Floating graphics (PLEditViewGraphics.cpp): the view's own selection of them, in
    // the sheet's stacking order. Moves and resizes are one undo step each ("Move",
    // "Resize"); undo puts frames and pages back through setGraphicPlacement.
    const QList<Ref<TSGraphicObject>>& selectedGraphics() const { return m_selectedGraphics; }
    void setSelectedGraphics(const QList<Ref<TSGraphicObject>>& graphics);
    // Exactly these graphics of the sheet selected, redrawn with and without handles.
    void selectGraphics(const QList<Ref<TSGraphicObject>>& graphics);
    void unselectGraphics();
    bool isGraphicSelected(const TSGraphicObject* graphic) const;
    // Without extending, the selection is emptied first; a null graphic only empties it.
    void addSelectedGraphic(TSGraphicObject* graphic, bool extend);
    void removeSelectedGraphic(TSGraphicObject* graphic);
    // The top-most visible graphic at a point in view units, with the handle there (0: the
    // body); handles are found on any visible graphic.
    TSGraphicObject* graphicAtPoint(QPointF point, int* handle = nullptr) const;
    // The keyboard nudge: each graphic moves by the offset in points, changing page when its
    // centre leaves its page.
    void moveGraphics(const QList<Ref<TSGraphicObject>>& graphics, QPointF offset);
    void setGraphicPlacement(TSGraphicObject* graphic, const QRectF& frame, const QSizeF& page);
    bool hidingGraphicHandles() const { return m_hidingGraphicHandles; }

    // --- Page header and footer editing (PLEditViewHeaderFooter.cpp), in page layout.
    // The editor and the ruler are made on first use and kept.
    PLHeaderFooterTextView* textView();
    PLHeaderFooterRulerView* headerFooterRulerView();
    bool isEditingHeaderOrFooter() const { return m_editHeader || m_editFooter; }
    // Stores the edited text in the sheet ("Header" or "Footer"); false when no edit ran.
    bool endTextViewEditing();
    // The ruler follows the user's unit.
    void measurementUnitsChanged();

    // --- Range markers and the autofilter (PLEditViewMarkers.cpp), drawn by the cell
    // painter through this view's answers.
    const PLRangeMarkers& markers() const { return *m_markers; }
    void setMarkerDict(const QVariantMap& dictionary);
    void addMarker(_TSPointRange range, const QColor& color, const QString& key);
    void clearMarker(const QString& key);
    TSDrawingDelegate* drawingDelegate() override { return this; }
    QColor alternateBackgroundColorForColumn(int column, int row) override;
    bool showPopUpHandleAtColumn(int column, int row) override;
    QColor colorForPopUpHandleAtColumn(int column, int row) override;
    TSRow* autofilterRow() const;
    TSColumn* autofilterLeftColumn() const;
    TSColumn* autofilterRightColumn() const;
    void setAutofilterRow(TSRow* row);
    void setAutofilterLeftColumn(TSColumn* column);
    void setAutofilterRightColumn(TSColumn* column);
    // `bottom`: the block's last row, where the user chose the block's rows.
    void addAutofilterAtRow(TSRow* row, TSColumn* left, TSColumn* right, TSRow* bottom = nullptr);
    TSRow* autofilterBottomRow() const;
    void removeAutofilter();
    // The pop-up handle of a header cell, 9 by 10 in its bottom right corner, in view units.
    TSRectF autofilterHandleRect(int column, int row) const;
    // A press on a handle opens its column's pop-up (true: the press is taken).
    bool autofilterMouseDown(_TSPoint point, TSPointF location);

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
    void drawGraphics(QPainter& painter, const TSRectF& rect) override;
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

    bool graphicMouseDown(const QMouseEvent* event);
    bool headerFooterMouseDown(const QMouseEvent* event);
    void trackGraphic(QPointF viewPoint, QPointF globalPosition);
    void endGraphicDrag();
    void registerPlacementUndo(TSGraphicObject* graphic);
    void nameGraphicUndo(const QString& name);
    void setHidingGraphicHandles(bool hiding, const QList<Ref<TSGraphicObject>>& graphics);
    void updateGraphicCursor(QPointF viewPoint);
    void beginResize(bool columns, int index, QWidget* header, QPointF local);
    void startResizeDrag();
    void trackResize(QPointF globalPosition);
    void endResize();
    void setHeaderResizeMode(bool columns, bool on);
    QString sizeTip(bool columns, float size) const;
    void showTip(const QString& text, QPointF globalPosition);

    TSPointF viewPoint(const QPointF& widgetPoint) const;
    // Where the pointer last seen is now, in this view's units: the view may have scrolled
    // under a resting pointer since.
    TSPointF trackedPoint() const;
    // One event of a held button: a real move, or the timer standing in for the last one.
    void trackCells(TSPointF location);
    void trackLines(TSPointF location);
    void endTracking();
    void startPeriodic();
    // What every header click does first; false when the click is dropped.
    bool takeHeaderClick();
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
    void selectCurrentLines(bool columns);
    void moveToEnd(bool vertical, bool forward, bool modify);
    void moveToCorner(bool last, bool modify);
    void pageMove(bool down);
    void tabOrReturn(Action action);
    int nextVisible(bool vertical, int index, bool forward) const;
    int nextNonEmpty(bool vertical, int index, int other, bool forward) const;
    // Where Ctrl+arrow goes from `index`: the far end of a run of filled cells, else the next
    // filled cell, else the sheet's edge.
    int dataEdge(bool vertical, int index, int other, bool forward) const;

    QPointer<PLDocument> m_document;
    Ref<TSSheet> m_sheet;
    PLEditViewDelegate* m_delegate = nullptr;
    Qt::KeyboardModifiers m_modifier;
    bool m_drag = false;
    _TSPoint m_dragStart = TSNotFoundPoint;
    _TSPoint m_movedToPoint = TSNotFoundPoint;
    bool m_currentCellShowPending = false;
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

    std::unique_ptr<PLResizeDrag> m_resize;
    std::unique_ptr<PLRangeMarkers> m_markers;
    QList<Ref<TSGraphicObject>> m_selectedGraphics;
    bool m_hidingGraphicHandles = false;
    QPointer<PLHeaderFooterTextView> m_textView;
    QPointer<PLHeaderFooterRulerView> m_ruler;
    bool m_editHeader = false;
    bool m_editFooter = false;
    std::unique_ptr<PLGraphicDrag> m_graphicDrag;
    std::unique_ptr<PLAutofilter> m_autofilter;
    // Redraws the cells a marker covers, a merged block cut by it whole.
    void redrawMarker(_TSPointRange range);
    QString m_tip;
    QMenu* m_cellMenu = nullptr;
    QMenu* m_graphicMenu = nullptr;
    QMenu* m_columnHeaderMenu = nullptr;
    QMenu* m_rowHeaderMenu = nullptr;
};
