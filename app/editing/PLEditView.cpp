/*
 * Turns mouse, header, drop and keyboard input on the sheet view into selections, block moves and
 * document calls. A press sets the tracking state and starts a timer; pointer moves and timer
 * ticks then both feed trackedPoint() into trackCells() or trackLines(), until endTracking()
 * commits or drops the gesture. Key actions enter through perform() and depend on the modifiers
 * last stored by flagsChanged(), so that call has to come first. Column and row indexes run from 0
 * to maxColumns() and maxRows() inclusive, and a range start of -1 on one axis stands for whole
 * lines.
 */
#include "PLEditView.h"

#include "NotificationCenter.h"
#include "PLDocument.h"
#include "PLColumnHeaderEditView.h"
#include "PLEditViewDelegate.h"
#include "PLRowHeaderEditView.h"
#include "PLAutofilter.h"
#include "PLGraphicDrag.h"
#include "PLRangeMarkers.h"
#include "PLResizeDrag.h"
#include "PLLocalizedFormat.h"
#include "TSCell.h"
#include "TSClipView.h"
#include "TSColumn.h"
#include "TSMergedCell.h"
#include "TSRow.h"
#include "TSScrollView.h"
#include "TSSelection.h"
#include "TSSheet.h"
#include "UndoManager.h"
#include "UserDefaults.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QNativeGestureEvent>
#include <QMouseEvent>
#include <QTimer>

namespace {

// A press on the current cell turns into a block move after this many tracking events
// (the first periodic one after 10 ms, then one every 50 ms while the pointer rests).
constexpr int BlockMoveWait = -15;
// Replaces the count when the press itself has changed the selection, so a block move then takes
// 20 further tracking calls.
constexpr int BlockMoveWaitAfterChange = -20;
constexpr int FirstPeriodMs = 10;
constexpr int PeriodMs = 50;

// One count for the process and not one per view, so beepCount() also includes the beeps of other
// views.
int beeps = 0;

// Tests each axis on its own, and a negative start leaves that axis unbounded. With from {2, -1}
// and to {4, 99} the point {3, 50} is inside whatever its row, while {5, 50} fails on the column.
bool insideRange(_TSPoint p, _TSPoint from, _TSPoint to)
{
    const bool columns = from.column < 0 || (p.column >= from.column && p.column <= to.column);
    const bool rows = from.row < 0 || (p.row >= from.row && p.row <= to.row);
    return columns && rows;
}

} // namespace

// The autofilter gets a callback and not the undo manager itself, so it finds the manager of
// whichever document is set at the time of the call, or null without one.
PLEditView::PLEditView(PLDocument* document, QWidget* parent)
    : TSView(parent)
    , m_document(document)
    , m_markers(std::make_unique<PLRangeMarkers>())
    , m_autofilter(std::make_unique<PLAutofilter>([this] { return m_document ? m_document->undoManager() : nullptr; }, [this] { update(); }))
{
    setFocusPolicy(Qt::NoFocus);
    // Stays off until setDelegate() is given a delegate that wants hover points.
    setMouseTracking(false);
    // The base made its plain headers before this class existed.
    setAcceptDrops(true);
    setColumnHeaderView(new PLColumnHeaderEditView);
    setRowHeaderView(new PLRowHeaderEditView);
    setSelectionFrom({0, 0}, {0, 0});
}

PLEditView::~PLEditView()
{
    // Sends a hovering delegate its closing TSNotFoundPoint while the view's members still exist.
    setDelegate(nullptr);
}

PLDocument* PLEditView::document() const
{
    return m_document.data();
}

void PLEditView::setDocument(PLDocument* document)
{
    m_document = document;
}

void PLEditView::beep()
{
    ++beeps;
    QApplication::beep();
}

int PLEditView::beepCount()
{
    return beeps;
}

void PLEditView::setSheet(TSSheet* sheet)
{
    if (sheet == m_sheet.get())
        return;
    // Holds the new sheet through setDataSource(), while m_sheet goes on holding the old one until
    // the switch is done.
    Ref<TSSheet> keep(sheet);
    setDataSource(sheet);
    m_sheet = keep;
    if (sheet && selection() && selection()->sheet() == sheet && !selection()->isEmpty())
        selection()->setCurrent(selection()->current());
}

// --- Pointing delegate

void PLEditView::setDelegate(PLEditViewDelegate* delegate)
{
    if (delegate == m_delegate)
        return;
    // The outgoing delegate is told that the pointer left while m_delegate still names it.
    // Tracking goes off here and comes back on below if the new delegate wants it.
    if (m_delegate && m_delegate->respondsToMouseMoved()) {
        setMouseTracking(false);
        mouseMovedToPoint(TSNotFoundPoint);
    }
    m_delegate = delegate;
    if (m_delegate && m_delegate->respondsToMouseMoved())
        setMouseTracking(true);
}

// Remembers the point even without a listening delegate, because flagsChanged() repeats it when
// the modifiers change.
void PLEditView::mouseMovedToPoint(_TSPoint point)
{
    m_movedToPoint = point;
    if (m_delegate && m_delegate->respondsToMouseMoved())
        m_delegate->mouseMovedToPoint(point);
}

// Stores the modifiers that the tracking and key methods read later. When they change while the
// pointer is over a cell, the delegate gets the same point again, so it can react to a key without
// any pointer movement.
void PLEditView::flagsChanged(Qt::KeyboardModifiers modifier)
{
    const bool changed = modifier != m_modifier;
    m_modifier = modifier;
    if (changed && m_movedToPoint != TSNotFoundPoint)
        mouseMovedToPoint(m_movedToPoint);
}

// Passes on the document's answer; the click and drag code gives up on true. Without a document
// the answer is false and the gesture carries on.
bool PLEditView::endInputAndSwitchSheet(bool switchBack)
{
    return m_document ? m_document->endInputAndSwitchSheet(switchBack) : false;
}

void PLEditView::sheetChanged(const Notification& notification)
{
    TSView::sheetChanged(notification);
    // A block write posts a change per cell: the formula bar follows once they are all told.
    if (!m_document || m_currentCellShowPending)
        return;
    // The flag folds a burst of changes into one queued call: 500 cell changes in one turn lead to
    // one showCurrentCell(). Passing this as the timer's context cancels the call if the view is
    // destroyed first.
    m_currentCellShowPending = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the cell is shown, so a change posted during that call queues a new
        // update instead of being lost.
        m_currentCellShowPending = false;
        if (m_document)
            m_document->showCurrentCell(this);
    });
}

// Unlike a sheet change, a selection change shows the current cell at once. The inspectors are
// marked only when this is the document's active edit view, so a second view leaves them alone.
void PLEditView::selectionChanged(const Notification& notification)
{
    TSView::selectionChanged(notification);
    if (m_document) {
        m_document->showCurrentCell(this);
        // A drag selects many ranges in one turn of the event loop: the inspectors take the
        // last.
        if (m_document->editView() == this)
            m_document->setNeedsInspectorUpdate();
    }
}

// --- Swipes and drops

void PLEditView::swipe(qreal deltaX, qreal deltaY)
{
    if (!m_document)
        return;
    // A negative delta on either axis wins because it is tested first: (5, -3) goes to the
    // previous sheet. Zero on both axes changes nothing.
    if (deltaX < 0 || deltaY < 0)
        m_document->previousSheet();
    else if (deltaX > 0 || deltaY > 0)
        m_document->nextSheet();
}

bool PLEditView::event(QEvent* event)
{
    if (event->type() == QEvent::NativeGesture) {
        const auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::SwipeNativeGesture) {
            swipe(gesture->delta().x(), gesture->delta().y());
            return true;
        }
    }
    return TSView::event(event);
}

// Accepts whatever is dragged without looking at its type; dropEvent() picks out the local files
// later. The cursor set here has to be undone on both ways out, by leaving and by dropping.
void PLEditView::dragEnterEvent(QDragEnterEvent* event)
{
    setCursor(Qt::PointingHandCursor);
    event->acceptProposedAction();
}

void PLEditView::dragLeaveEvent(QDragLeaveEvent* event)
{
    unsetCursor();
    TSView::dragLeaveEvent(event);
}

void PLEditView::dropEvent(QDropEvent* event)
{
    unsetCursor();
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    dropFiles(paths, event->position());
    event->acceptProposedAction();
}

// Places the images relative to the page under the drop. pageRectAtPoint() supplies the page and
// pageRectForPage() its rectangle and offset, and subtracting both turns the view position into
// one on the page: with x 130, rect.x 100 and offset.x 10 the image lands at 20.
bool PLEditView::dropFiles(const QStringList& paths, QPointF widgetPosition)
{
    // Anything but files (a dragged text) is taken and changes nothing.
    if (paths.isEmpty() || !m_document)
        return true;
    const TSPointF location = viewPoint(widgetPosition);
    TSSizeF page;
    pageRectAtPoint(location, &page);
    TSPointF offset;
    const TSRectF rect = pageRectForPage(page, &offset);
    m_document->setEditView(this);
    m_document->insertImagesWithPaths(paths, page, {location.x - (rect.x + offset.x), location.y - (rect.y + offset.y)});
    return true;
}

// --- Mouse

TSPointF PLEditView::viewPoint(const QPointF& widgetPoint) const
{
    // The point is converted as an empty rectangle, so points and rectangles go through the same
    // mapping.
    return viewRectFor(QRectF(widgetPoint, QSizeF(0, 0))).origin();
}

// Works out where the pointer is in view units from the stored global position. Doing this afresh
// on each call matters for the timer: when the view scrolls under a resting pointer, the same
// global position yields another cell.
TSPointF PLEditView::trackedPoint() const
{
    QWidget* source = m_trackSource;
    if (!source || source == this)
        return viewPoint(mapFromGlobal(m_trackGlobal));
    const QPointF local = source->mapFromGlobal(m_trackGlobal);
    TSPointF point = TSPointF::fromQt(local);
    if (const auto* clip = qobject_cast<const TSClipView*>(source->parentWidget()))
        point = clip->mapToDocument(QRectF(local, QSizeF(0, 0))).origin();
    // A header's own coordinates are the view's units times its pixels per point.
    if (const auto* header = qobject_cast<const TSHeaderView*>(source); header && header->scaleFactor() > 0.0f) {
        // With 1.5 pixels per point, a header x of 150 becomes 100 in the view.
        point.x /= header->scaleFactor();
        point.y /= header->scaleFactor();
    }
    // A header follows its axis only; across it the point stays inside the view.
    const TSRectF visible = visibleRect();
    if (m_tracking == Tracking::Columns)
        point.y = visible.y + 1.0f;
    else if (m_tracking == Tracking::Rows)
        point.x = visible.x + 1.0f;
    return point;
}

// Offers a left press to the graphics first, then to header and footer, and each of them can end
// the click by returning true. A press off the cells makes this the active view without selecting
// anything, and one that ends a text edit goes no further either.
void PLEditView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !dataSource()) {
        TSView::mousePressEvent(event);
        return;
    }
    flagsChanged(event->modifiers());
    if (graphicMouseDown(event) || headerFooterMouseDown(event))
        return;
    const TSPointF p = viewPoint(event->position());
    const _TSPoint cell = convertPoint(p, true);
    // maxRows() and maxColumns() are valid indexes themselves, hence > and not >=.
    if (cell.row < 0 || cell.row > dataSource()->maxRows() || cell.column < 0 || cell.column > dataSource()->maxColumns()) {
        m_drag = false;
        if (m_document)
            m_document->setEditView(this);
        return;
    }
    if (endTextViewEditing())
        return;
    flagsChanged(event->modifiers());
    mouseDownAtPoint(cell, event);
}

void PLEditView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt reports the second press of a double click here; the click goes to the same path.
    mousePressEvent(event);
}

// Starts cell tracking unless something takes the click first: a delegate that wants presses, a
// double click that opens the editor, or the autofilter. The event may be null; the press then
// counts as being at the view's origin and skips the double-click and autofilter checks.
void PLEditView::mouseDownAtPoint(_TSPoint point, const QMouseEvent* event)
{
    if (m_delegate && m_delegate->respondsToMouseDown()) {
        m_delegate->mouseDownAtPoint(point, event);
        return;
    }
    if (m_document)
        m_document->setEditView(this);
    if (event && event->type() == QEvent::MouseButtonDblClick) {
        // The first click's tracking ends here; its release comes after editing began.
        m_tracking = Tracking::None;
        if (m_periodic)
            m_periodic->stop();
        m_drag = false;
        if (m_document)
            m_document->editCellWithEvent(event);
        return;
    }
    if (event && autofilterMouseDown(point, viewPoint(event->position())))
        return;
    m_tracking = Tracking::Cells;
    m_drag = false;
    m_counter = BlockMoveWait;
    // trackCells() starts a new selection from m_last, so it has to hold the pressed cell before
    // the first call below.
    m_last = point;
    m_pressLocation = event ? viewPoint(event->position()) : TSPointF{};
    m_trackSource = this;
    m_trackGlobal = event ? event->globalPosition() : QPointF(mapToGlobal(QPoint(0, 0)));
    startPeriodic();
    // Runs once at press time, so the selection reacts before any movement or timer tick. It also
    // takes the first step of the count, from -15 to -14.
    trackCells(m_pressLocation);
}

void PLEditView::startPeriodic()
{
    // Stands in for the pointer resting: the selection keeps following it, and the view
    // keeps scrolling while it rests outside.
    if (!m_periodic) {
        m_periodic = new QTimer(this);
        connect(m_periodic, &QTimer::timeout, this, [this] {
            // The first tick comes after 10 ms and the later ones every 50 ms. With the step taken
            // at the press, a pointer resting on the current cell brings the count to zero at the
            // 14th tick, after about 10 + 13 * 50 = 660 ms.
            m_periodic->setInterval(PeriodMs);
            if (m_tracking == Tracking::Cells)
                trackCells(trackedPoint());
            else if (m_tracking != Tracking::None)
                trackLines(trackedPoint());
        });
    }
    m_periodic->start(FirstPeriodMs);
}

void PLEditView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_graphicDrag) {
        trackGraphic(viewPoint(event->position()).toQt(), event->globalPosition());
        return;
    }
    if (m_tracking == Tracking::None && !(event->buttons() & Qt::LeftButton))
        updateGraphicCursor(viewPoint(event->position()).toQt());
    if (m_tracking == Tracking::None) {
        // setDelegate() turns mouse tracking on for a delegate that wants hover points. A pointer
        // outside the visible part, or over no valid cell, is reported as TSNotFoundPoint, so the
        // delegate learns that it left.
        if (hasMouseTracking() && dataSource()) {
            const TSPointF p = viewPoint(event->position());
            const TSRectF visible = visibleRect();
            _TSPoint cell = TSNotFoundPoint;
            if (p.x >= visible.x && p.x <= visible.right() && p.y >= visible.y && p.y <= visible.bottom()) {
                cell = convertPoint(p, true);
                flagsChanged(event->modifiers());
                if (cell.column < 0 || cell.column > dataSource()->maxColumns() || cell.row < 0 || cell.row > dataSource()->maxRows())
                    cell = TSNotFoundPoint;
            }
            mouseMovedToPoint(cell);
        }
        TSView::mouseMoveEvent(event);
        return;
    }
    flagsChanged(event->modifiers());
    // Stored first, because trackedPoint() reads it here and again on later timer ticks.
    m_trackGlobal = event->globalPosition();
    if (m_tracking == Tracking::Cells)
        trackCells(trackedPoint());
    else
        trackLines(trackedPoint());
}

void PLEditView::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_graphicDrag && event->button() == Qt::LeftButton) {
        endGraphicDrag();
        return;
    }
    // A release without tracking, as after a double click that opened the editor, goes to the base
    // class.
    if (event->button() != Qt::LeftButton || m_tracking == Tracking::None) {
        TSView::mouseReleaseEvent(event);
        return;
    }
    endTracking();
}

// Takes the cell gesture one step further, for a press, a pointer move or a timer tick. m_counter
// carries the state: below zero the press is still waiting, 1 means that a block move is armed,
// and 2 means that a target frame is shown. Once m_drag is set the press extends a selection
// instead, and the count stands still.
void PLEditView::trackCells(TSPointF q)
{
    TSViewDataSource* source = dataSource();
    TSSelection* s = selection();
    if (!source || !s)
        return;
    if (m_counter > 0)
        setCursor(Qt::ClosedHandCursor);
    if (!m_drag && m_counter < 0)
        ++m_counter;
    _TSPoint c;
    if (mode() == 1) {
        int previous = NSNotFound;
        int next = NSNotFound;
        c.column = columnAtPointLayout(q, true, &previous, &next);
        // When the point hits no column, the neighbour on the side of the press is taken: pressed
        // at x 300, a pointer at 100 gives next and one at 500 gives previous. Rows work the same
        // way.
        if (c.column == NSNotFound)
            c.column = m_pressLocation.x > q.x ? next : q.x > m_pressLocation.x ? previous : NSNotFound;
        int previousRow = NSNotFound;
        int nextRow = NSNotFound;
        c.row = rowAtPointLayout(q, true, &previousRow, &nextRow);
        if (c.row == NSNotFound)
            c.row = m_pressLocation.y > q.y ? nextRow : q.y > m_pressLocation.y ? previousRow : NSNotFound;
        const TSRectF visible = visibleRect();
        // Scrolls toward a pointer outside the visible part. If it hit no line, next is used past
        // the right or bottom edge and previous otherwise.
        if (q.x < visible.x || q.x > visible.right() || q.y < visible.y || q.y > visible.bottom()) {
            const int column = c.column != NSNotFound ? c.column : (q.x <= visible.right() ? previous : next);
            const int row = c.row != NSNotFound ? c.row : (q.y <= visible.bottom() ? previousRow : nextRow);
            if (column != NSNotFound)
                scrollColumnToVisible(column);
            if (row != NSNotFound)
                scrollRowToVisible(row);
        }
    } else {
        c = convertPoint(q, true);
        // A running drag is clamped to the sheet, so the selection reaches the edge when the
        // pointer leaves it. Before a drag starts, a point off the cells stays out of range and
        // the check below drops it.
        if (m_drag) {
            if (q.x < 0 || c.column < 0)
                c.column = 0;
            else if (c.column > source->maxColumns())
                c.column = source->maxColumns();
            if (q.y < 0 || c.row < 0)
                c.row = 0;
            else if (c.row > source->maxRows())
                c.row = source->maxRows();
        }
    }
    if (c.column < 0 || c.column > source->maxColumns() || c.row < 0 || c.row > source->maxRows())
        return;
    if (m_drag) {
        mouseDragToPoint(c);
    } else if (m_counter < 1) {
        const _TSPoint current = s->current();
        const bool inside = insideRange(c, s->from(), s->to());
        if (inside && c != current) {
            // Command moves the current cell inside the range and keeps the range. Holding the
            // pointer there goes on to arm a block move of the whole range, after the longer wait.
            if (m_modifier & CommandKey) {
                m_dragStart = c;
                setSelectionFrom(s->from(), s->to());
                s->setCurrent(c);
                scrollToCell(c);
                m_counter = BlockMoveWaitAfterChange;
            } else if (m_modifier & Qt::ShiftModifier) {
                m_dragStart = current;
                setSelectionFrom(current, c);
                scrollToCell(c);
                m_counter = BlockMoveWaitAfterChange;
            } else {
                // A plain press elsewhere in the range collapses it to one cell and begins a new
                // drag, unless ending the input answers true, which stops the gesture.
                if (endInputAndSwitchSheet(false)) {
                    endTracking();
                    return;
                }
                // This takes m_last and not c: after a press on the current cell and a quick move
                // away, the drag still starts at the pressed cell.
                m_dragStart = m_last;
                setSelectionTo(m_dragStart);
                m_drag = true;
                m_counter = BlockMoveWaitAfterChange;
            }
        } else if (inside) {
            // The wait has run out on the current cell. c becomes the grip from which dx and dy
            // are measured, and the next change of cell moves the block.
            if (m_counter == 0 && !m_drag) {
                setCursor(Qt::ClosedHandCursor);
                m_dragStart = c;
                m_counter = 1;
            }
        } else if (m_modifier & Qt::ShiftModifier) {
            m_dragStart = current;
            setSelectionFrom(current, c);
            scrollToCell(c);
        } else {
            if (endInputAndSwitchSheet(false)) {
                endTracking();
                return;
            }
            m_dragStart = m_last;
            setSelectionTo(m_dragStart);
            m_drag = true;
        }
    } else if (c != m_last) {
        // Both offsets are cut so that the moved range stays on the sheet: with columns 2 to 4, a
        // dx of -3 becomes -2. For whole rows, with columns -1 to maxColumns(), the two cuts
        // together give 0: a dx of 5 is cut by 5, and a dx of 0 is first raised to 1 and then cut
        // by 1.
        int dx = c.column - m_dragStart.column;
        int dy = c.row - m_dragStart.row;
        const _TSPoint from = s->from();
        const _TSPoint to = s->to();
        if (from.column + dx < 0)
            dx = -from.column;
        if (to.column + dx > source->maxColumns())
            dx -= to.column + dx - source->maxColumns();
        if (from.row + dy < 0)
            dy = -from.row;
        if (to.row + dy > source->maxRows())
            dy -= to.row + dy - source->maxRows();
        setHandle({{from.column + dx, from.row + dy}, {to.column + dx, to.row + dy}});
        scrollToCell(c);
        // From here on endTracking() treats the release as a drop of the block.
        m_counter = 2;
    }
    m_last = c;
}

// Closes the gesture by the state it reached. A shown block move goes to the document, an armed
// one that did not move just gives the cursor back, and a release before the wait ran out ends
// running input if no drag began. Header tracking needs no more than a repaint.
void PLEditView::endTracking()
{
    const Tracking tracking = m_tracking;
    // Cleared before the calls below, so a pointer move or timer tick that arrives while they run
    // does not track any further.
    m_tracking = Tracking::None;
    if (m_periodic)
        m_periodic->stop();
    if (tracking == Tracking::Cells) {
        if (m_counter >= 2) {
            TSSelection* s = selection();
            // The target has to be read before clearHandle(). A block dropped where it came from
            // causes no move.
            const _TSPointRange target = handle();
            clearHandle();
            unsetCursor();
            if (s && m_document && target != s->range())
                m_document->moveFrom(s->range(), target, m_modifier);
        } else if (m_counter == 1) {
            unsetCursor();
        } else if (m_counter < 0 && !m_drag) {
            // The sheet takes the keyboard back: running input ends.
            endInputAndSwitchSheet(false);
        }
    } else {
        update();
    }
    m_drag = false;
}

// The anchor stays at m_dragStart, so dragging back toward it shrinks the selection again.
void PLEditView::mouseDragToPoint(_TSPoint point)
{
    setSelectionFrom(m_dragStart, point);
    scrollToCell(point);
}

void PLEditView::mouseDownInColumnHeader(QWidget* header, QPointF globalPosition)
{
    mouseDownInHeader(header, globalPosition, true);
}

void PLEditView::mouseDownInRowHeader(QWidget* header, QPointF globalPosition)
{
    mouseDownInHeader(header, globalPosition, false);
}

// Finds the pressed line, lets takeHeaderClick() decide whether the click counts, and then selects
// from an anchor line. With Shift the anchor is the current cell's line: with column 2 current, a
// click on column 5 selects 2 to 5, because selectColumnAtIndex() tracks to the pointer at once.
void PLEditView::mouseDownInHeader(QWidget* header, QPointF globalPosition, bool columns)
{
    TSViewDataSource* source = dataSource();
    if (!source)
        return;
    m_trackSource = header;
    m_trackGlobal = globalPosition;
    // Set for a moment because trackedPoint() pins the other axis by it, then reset, so a click
    // that is refused leaves no tracking behind.
    m_tracking = columns ? Tracking::Columns : Tracking::Rows;
    const TSPointF point = trackedPoint();
    m_tracking = Tracking::None;
    const _TSPoint hit = convertPoint(point, true);
    const int index = columns ? hit.column : hit.row;
    if (index < 0 || index > (columns ? source->maxColumns() : source->maxRows()))
        return;
    if (!takeHeaderClick())
        return;
    m_pressLocation = point;
    const bool shift = m_modifier & Qt::ShiftModifier;
    const _TSPoint current = selection()->current();
    startPeriodic();
    if (columns)
        selectColumnAtIndex(shift && !selection()->isEmpty() ? current.column : index);
    else
        selectRowAtIndex(shift && !selection()->isEmpty() ? current.row : index);
}

bool PLEditView::takeHeaderClick()
{
    // Committing the input may move the user to another view: the click is dropped then.
    if (endInputAndSwitchSheet(false))
        return false;
    addSelectedGraphic(nullptr, false);
    if (m_document)
        m_document->setEditView(this);
    return true;
}

void PLEditView::mouseDraggedInHeader(QPointF globalPosition)
{
    // A running resize takes the drag before line selection does, and mouseUpInHeader() keeps the
    // same order.
    if (m_resize) {
        trackResize(globalPosition);
        return;
    }
    if (m_tracking != Tracking::Columns && m_tracking != Tracking::Rows)
        return;
    m_trackGlobal = globalPosition;
    trackLines(trackedPoint());
}

void PLEditView::mouseUpInHeader()
{
    if (m_resize) {
        endResize();
        return;
    }
    if (m_tracking == Tracking::Columns || m_tracking == Tracking::Rows)
        endTracking();
}

// The row of -1 in the anchor marks whole columns, and trackLines() supplies the last row as the
// other end. m_tracking has to be set before trackedPoint() and trackLines(), as both read it.
void PLEditView::selectColumnAtIndex(int column)
{
    m_dragStart = {column, -1};
    m_tracking = Tracking::Columns;
    trackLines(trackedPoint());
}

void PLEditView::selectRowAtIndex(int row)
{
    m_dragStart = {-1, row};
    m_tracking = Tracking::Rows;
    trackLines(trackedPoint());
}

// Selects whole lines from m_dragStart to the one under the pointer. In mode 1 a miss takes the
// neighbour on the side of the press, as in trackCells(); otherwise the index is clamped, so
// dragging beyond the sheet selects up to its first or last line.
void PLEditView::trackLines(TSPointF q)
{
    TSViewDataSource* source = dataSource();
    if (!source)
        return;
    const bool columns = m_tracking == Tracking::Columns;
    int index;
    if (mode() == 1) {
        int previous = NSNotFound;
        int next = NSNotFound;
        index = columns ? columnAtPointLayout(q, true, &previous, &next) : rowAtPointLayout(q, true, &previous, &next);
        const float start = columns ? m_pressLocation.x : m_pressLocation.y;
        const float at = columns ? q.x : q.y;
        if (index == NSNotFound)
            index = start > at ? next : at > start ? previous : NSNotFound;
    } else {
        index = columns ? convertPoint(q, true).column : convertPoint(q, true).row;
        const int last = columns ? source->maxColumns() : source->maxRows();
        if ((columns ? q.x : q.y) < 0 || index < 0)
            index = 0;
        else if (index > last)
            index = last;
    }
    if (index == NSNotFound || index < 0)
        return;
    if (columns && index <= source->maxColumns()) {
        setSelectionFrom(m_dragStart, {index, source->maxRows()});
        scrollColumnToVisible(index);
    } else if (!columns && index <= source->maxRows()) {
        setSelectionFrom(m_dragStart, {source->maxColumns(), index});
        scrollRowToVisible(index);
    }
}

// --- Keyboard navigation

void PLEditView::scrollToCell(_TSPoint point)
{
    // Whole-line selections carry -1 on one axis, and the view then does not scroll along it.
    if (point.column >= 0)
        scrollColumnToVisible(point.column);
    if (point.row >= 0)
        scrollRowToVisible(point.row);
}

void PLEditView::selectOne(_TSPoint point)
{
    setSelectionTo(point);
    scrollToCell(point);
}

void PLEditView::selectRange(_TSPoint from, _TSPoint to, _TSPoint scrollTo)
{
    setSelectionFrom(from, to);
    scrollToCell(scrollTo);
}

// One step to the neighbouring visible line. dataEdge() reads an unchanged result as the end of
// the visible lines, and callers pass -1 or the last index plus 1 to get the first or last visible
// one.
int PLEditView::nextVisible(bool vertical, int index, bool forward) const
{
    const TSViewDataSource* s = dataSource();
    if (vertical)
        return forward ? s->indexForNextVisibleRow(index) : s->indexForPreviousVisibleRow(index);
    return forward ? s->indexForNextVisibleColumn(index) : s->indexForPreviousVisibleColumn(index);
}

int PLEditView::nextNonEmpty(bool vertical, int index, int other, bool forward) const
{
    const TSViewDataSource* s = dataSource();
    if (vertical)
        return forward ? s->indexForNextVisibleRowWithNonEmptyCell(index, other) : s->indexForPreviousVisibleRowWithNonEmptyCell(index, other);
    return forward ? s->indexForNextVisibleColumnWithNonEmptyCell(index, other) : s->indexForPreviousVisibleColumnWithNonEmptyCell(index, other);
}

// Finds where a jump along one line lands: inside a filled run at its last cell, otherwise at the
// next filled cell, and with none left at the last visible line that way. With rows 0 to 3 and row
// 6 filled, going down from 1 gives 3, from 3 gives 6, and from 6 the last visible row.
int PLEditView::dataEdge(bool vertical, int index, int other, bool forward) const
{
    const TSViewDataSource* source = dataSource();
    auto filled = [&](int i) {
        const TSCell* cell = vertical ? source->cellAtColumnIndex(other, i) : source->cellAtColumnIndex(i, other);
        return cell && !cell->isEmpty();
    };
    const int next = nextVisible(vertical, index, forward);
    if (next != index && filled(index) && filled(next)) {
        int at = next;
        for (int after = nextVisible(vertical, at, forward); after != at && filled(after); after = nextVisible(vertical, at, forward))
            at = after;
        return at;
    }
    const int found = nextNonEmpty(vertical, index, other, forward);
    if (found != index)
        return found;
    const int last = vertical ? source->maxRows() : source->maxColumns();
    return forward ? nextVisible(vertical, last + 1, false) : nextVisible(vertical, -1, true);
}

// Widens the selection to whole lines, so columns 1 to 2 become {1, -1} to {2, maxRows()}. The
// current cell is saved and set again afterwards, so the new range does not displace it.
void PLEditView::selectCurrentLines(bool columns)
{
    TSSelection* s = selection();
    const TSViewDataSource* source = dataSource();
    const _TSPoint current = s->current();
    _TSPoint from = s->from();
    _TSPoint to = s->to();
    // Lines already whole the other way (a column selected, then Shift+Space) take the current cell's.
    if (columns) {
        if (from.column < 0)
            from.column = to.column = current.column;
        setSelectionFrom({from.column, -1}, {to.column, source->maxRows()});
    } else {
        if (from.row < 0)
            from.row = to.row = current.row;
        setSelectionFrom({-1, from.row}, {source->maxColumns(), to.row});
    }
    selection()->setCurrent(current);
    // -1 means that no run of Tab steps is under way; tabOrReturn() checks this for Return.
    m_firstTabColumn = -1;
}

// Steps the current cell to the next visible line. With Control held and a range selected, the
// range shifts as a block instead, and Command added to that has the document move the lines as
// well.
void PLEditView::moveStep(bool vertical, bool forward)
{
    TSSelection* s = selection();
    const _TSPoint current = s->current();
    if ((m_modifier & ControlKey) && s->isRange()) {
        UndoManager* undo = m_document ? m_document->undoManager() : nullptr;
        _TSPoint from = s->from();
        _TSPoint to = s->to();
        if (m_modifier & CommandKey) {
            // Whole lines only: columns need the rows' -1, rows the columns'.
            const bool whole = vertical ? from.column == -1 : from.row == -1;
            // Moving lines takes whole rows or columns and a document that accepts the move.
            // Otherwise the user hears a beep and the selection stays as it is.
            if (!whole || !m_document || !m_document->moveLines(s, vertical, forward)) {
                beep();
                return;
            }
            // While an undo group is open the cell selection is snapshotted twice: here before the
            // range shifts, and below once it has shifted.
            if (undo && undo->groupingLevel() > 0) {
                m_document->snapshotCellSelection();
                undo->setActionName(PLLocalizedString(vertical ? QStringLiteral("Move Row") : QStringLiteral("Move Column")));
            }
        }
        _TSPoint moved = current;
        if (vertical) {
            moved.row = nextVisible(true, current.row, forward);
            from.row = nextVisible(true, from.row, forward);
            to.row = nextVisible(true, to.row, forward);
        } else {
            moved.column = nextVisible(false, current.column, forward);
            from.column = nextVisible(false, from.column, forward);
            to.column = nextVisible(false, to.column, forward);
        }
        setSelectionFrom(from, to);
        s->setCurrent(moved);
        scrollToCell(moved);
        if (undo && m_document && undo->groupingLevel() > 0)
            m_document->snapshotCellSelection();
        m_firstTabColumn = -1;
        return;
    }
    _TSPoint start = current;
    // From a merged cell the step starts at the block's edge on the side it leaves by. With a
    // block over rows 2 to 4, down goes from 4 to 5 and up from 2 to 1, instead of landing inside
    // the block again.
    if (s->isSingleMergedCell()) {
        const _TSPoint o = s->origin();
        if (const auto* merged = dynamic_cast<const TSMergedCell*>(s->sheet()->cellAtColumnIndex(o.column, o.row))) {
            const _TSPointRange block = merged->pointRange();
            if (vertical)
                start.row = forward ? block.to.row : block.from.row;
            else
                start.column = forward ? block.to.column : block.from.column;
        }
    }
    _TSPoint target = current;
    if (vertical)
        target.row = nextVisible(true, start.row, forward);
    else
        target.column = nextVisible(false, start.column, forward);
    selectOne(target);
    m_firstTabColumn = -1;
}

// Moves one edge of the range, chosen by where the current cell lies: an edge behind it is pulled
// in first, otherwise the edge ahead moves out. With row 5 current, forward turns rows 3 to 5 into
// 4 to 5 and rows 5 to 7 into 5 to 8, while backward turns 5 to 8 into 5 to 7.
void PLEditView::modifyStep(bool vertical, bool forward, bool toNonEmpty)
{
    TSSelection* s = selection();
    const _TSPoint current = s->current();
    _TSPoint from = s->from();
    _TSPoint to = s->to();
    int* low = vertical ? &from.row : &from.column;
    int* high = vertical ? &to.row : &to.column;
    const int at = vertical ? current.row : current.column;
    const int other = vertical ? current.column : current.row;
    auto step = [&](int index) { return toNonEmpty ? dataEdge(vertical, index, other, forward) : nextVisible(vertical, index, forward); };
    bool lowChanged;
    if (forward) {
        lowChanged = at > *low;
    } else {
        lowChanged = !(at < *high);
    }
    int* edge = lowChanged ? low : high;
    *edge = step(*edge);
    const int changed = *edge;
    setSelectionFrom(from, to);
    // A negative edge belongs to a whole-line selection and gives no line to scroll to.
    if (changed < 0)
        return;
    if (vertical) {
        scrollRowToVisible(changed);
        if (toNonEmpty)
            scrollColumnToVisible(std::max(0, lowChanged ? from.column : to.column));
    } else {
        scrollColumnToVisible(changed);
        if (toNonEmpty)
            scrollRowToVisible(std::max(0, lowChanged ? from.row : to.row));
    }
}

// Jumps along the current cell's own row or column, so filled cells in other lines play no part.
void PLEditView::moveToNonEmpty(bool vertical, bool forward)
{
    const _TSPoint current = selection()->current();
    _TSPoint target = current;
    if (vertical)
        target.row = dataEdge(true, current.row, current.column, forward);
    else
        target.column = dataEdge(false, current.column, current.row, forward);
    selectOne(target);
}

void PLEditView::moveToEnd(bool vertical, bool forward, bool modify)
{
    TSSelection* s = selection();
    const TSViewDataSource* source = dataSource();
    const int last = vertical ? source->maxRows() : source->maxColumns();
    // Searching inward from one past the end skips hidden lines at the border and finds the
    // outermost visible one.
    const int index = forward ? nextVisible(vertical, last + 1, false) : nextVisible(vertical, -1, true);
    if (!modify) {
        _TSPoint target = s->current();
        (vertical ? target.row : target.column) = index;
        selectOne(target);
        m_firstTabColumn = -1;
        return;
    }
    // To extend, the end in the direction of travel is replaced and the other stays, so rows 3 to
    // 5 become 3 to the last visible row.
    _TSPoint from = s->from();
    _TSPoint to = s->to();
    if (vertical) {
        (forward ? to.row : from.row) = index;
        selectRange(from, to, {forward ? to.column : from.column, index});
    } else {
        (forward ? to.column : from.column) = index;
        selectRange(from, to, {index, forward ? to.row : from.row});
    }
}

void PLEditView::moveToCorner(bool last, bool modify)
{
    TSSelection* s = selection();
    // This first visible cell also remains the target when the sheet reports no used cells, since
    // a negative used index is skipped below.
    _TSPoint target{nextVisible(false, -1, true), nextVisible(true, -1, true)};
    if (last) {
        // The used area's far corner, or the visible line before it when that one is hidden.
        const _TSPoint used = dataSource()->usedColumnsRows();
        if (used.column >= 0)
            target.column = std::max(target.column, nextVisible(false, used.column + 1, false));
        if (used.row >= 0)
            target.row = std::max(target.row, nextVisible(true, used.row + 1, false));
    }
    if (!modify) {
        selectOne(target);
        m_firstTabColumn = -1;
        return;
    }
    // The current cell stays the anchor: the range reaches from it to the corner.
    const _TSPoint current = s->current();
    // The corners are sorted because the target can lie on either side: current {5, 2} and target
    // {3, 7} give {3, 2} to {5, 7}.
    selectRange({std::min(current.column, target.column), std::min(current.row, target.row)},
                {std::max(current.column, target.column), std::max(current.row, target.row)}, target);
}

void PLEditView::pageMove(bool down)
{
    TSSelection* s = selection();
    // Input is ended before the current cell is read, so the page step starts from the selection
    // as it stands afterwards.
    endInputAndSwitchSheet(true);
    const TSViewDataSource* source = dataSource();
    const _TSPoint current = s->current();
    // The sign carries the direction: one visible height is positive going down and negative going
    // up.
    const float height = visibleRect().height * (down ? 1.0f : -1.0f);
    const int target = source->rowForHeight(height, current.row, true, false, nullptr);
    if ((m_modifier & ControlKey) && s->isRange()) {
        _TSPoint from = s->from();
        _TSPoint to = s->to();
        // Rebuilds the range around the new row by stepping over visible rows on both sides. With
        // rows 3 to 6 selected, row 4 current and target 24, one step up gives 23 and two steps
        // down give 26 when no rows are hidden there.
        int top = target;
        for (int r = from.row; r < current.row; ++r)
            top = source->indexForPreviousVisibleRow(top);
        int bottom = target;
        for (int r = current.row; r < to.row; ++r)
            bottom = source->indexForNextVisibleRow(bottom);
        from.row = top;
        to.row = bottom;
        setSelectionFrom(from, to);
        s->setCurrent({current.column, target});
        scrollToCell({current.column, target});
        return;
    }
    selectOne({current.column, target});
}

// A merged cell is repainted as its whole block, since the point names just one of the cells it
// covers.
void PLEditView::markDirtyRectForPoint(_TSPoint point)
{
    if (!dataSource())
        return;
    if (const auto* merged = dynamic_cast<const TSMergedCell*>(dataSource()->cellAtColumnIndex(point.column, point.row))) {
        const _TSPointRange block = merged->pointRange();
        setNeedsDisplayInRect(getRectFromPoint(block.from, block.to));
        return;
    }
    setNeedsDisplayInRect(getRectFromPoint(point, point));
}

// toAlignedRect() rounds outward, so an edge that falls between pixels stays inside the rectangle:
// 10.4 to 20.2 becomes 10 to 21.
QRect PLEditView::cellWidgetRect(_TSPoint from, _TSPoint to) const
{
    return widgetRectFor(getRectFromPoint(from, to)).toAlignedRect();
}

// Goes the other way from viewPoint(), again by way of an empty rectangle.
QPointF PLEditView::widgetPoint(QPointF point) const
{
    return widgetRectFor({float(point.x()), float(point.y()), 0.0f, 0.0f}).topLeft();
}

// Getting the same point back is taken to mean that there is no other unlocked cell to go to,
// hence the beep. nextUnlockedCell() works alike.
void PLEditView::previousUnlockedCell(_TSPoint point)
{
    const _TSPoint found = dataSource()->previousUnlockedCell(point);
    if (found == point) {
        beep();
        return;
    }
    selectOne(found);
}

void PLEditView::nextUnlockedCell(_TSPoint point)
{
    const _TSPoint found = dataSource()->nextUnlockedCell(point);
    if (found == point) {
        beep();
        return;
    }
    selectOne(found);
}

// Handles Tab, Shift+Tab and Return. In a range the selection itself picks the next current cell;
// on a single cell a locked sheet goes between unlocked cells and an unlocked one steps to the
// neighbour.
void PLEditView::tabOrReturn(Action action)
{
    TSSelection* s = selection();
    const _TSPoint current = s->current();
    const bool locked = dataSource()->isLocked();
    if (s->isRange()) {
        // Both the cell being left and the one reached are marked for repaint, this one before the
        // selection moves on.
        markDirtyRectForPoint(current);
        if (action == Action::InsertNewline)
            s->keyReturnWithModifier(m_modifier);
        else
            s->keyTabWithModifier(action == Action::InsertBacktab ? (m_modifier | Qt::ShiftModifier) : m_modifier);
        scrollToCell(s->current());
        markDirtyRectForPoint(s->current());
        return;
    }
    switch (action) {
    case Action::InsertTab:
        if (locked) {
            nextUnlockedCell(current);
        } else {
            // The column where the run of Tabs began is kept across the step, because moveStep()
            // resets m_firstTabColumn.
            const int run = m_firstTabColumn >= 0 ? m_firstTabColumn : current.column;
            moveStep(false, true);
            m_firstTabColumn = run;
        }
        break;
    case Action::InsertBacktab:
        if (locked)
            previousUnlockedCell(current);
        else
            moveStep(false, false);
        break;
    default:
        if (m_modifier & Qt::ShiftModifier) {
            if (locked)
                previousUnlockedCell(current);
            else
                moveStep(true, false);
        } else if (locked) {
            nextUnlockedCell(current);
        } else {
            // Return after a run of Tabs goes back to the run's first column when the setting is
            // on: Tab from column 1 to 2 to 3, then Return, lands in column 1 of the next visible
            // row. The selection jumps to that column first, so that moveStep() steps down from
            // there.
            if (m_firstTabColumn >= 0 && UserDefaults::standard().boolForKey(QStringLiteral("TabSequenceSetting")))
                setSelectionTo({m_firstTabColumn, current.row});
            moveStep(true, true);
        }
        break;
    }
}

// Gives the offset for moving the selected graphics, in steps of 1, 10, 25 or 50 by kind of
// action, with y growing downward. Actions without an offset give a null point, by which perform()
// knows to leave the graphics alone.
QPointF PLEditView::graphicNudge(Action action)
{
    switch (action) {
    case Action::MoveRight:
    case Action::MoveForward: return {1, 0};
    case Action::MoveLeft:
    case Action::MoveBackward: return {-1, 0};
    case Action::MoveDown: return {0, 1};
    case Action::MoveUp: return {0, -1};
    case Action::MoveRightAndModifySelection:
    case Action::MoveForwardAndModifySelection: return {10, 0};
    case Action::MoveLeftAndModifySelection:
    case Action::MoveBackwardAndModifySelection: return {-10, 0};
    case Action::MoveDownAndModifySelection: return {0, 10};
    case Action::MoveUpAndModifySelection: return {0, -10};
    case Action::MoveWordRight: return {25, 0};
    case Action::MoveWordLeft: return {-25, 0};
    case Action::MoveToEndOfParagraph: return {0, 25};
    case Action::MoveToBeginningOfParagraph: return {0, -25};
    case Action::MoveWordRightAndModifySelection: return {50, 0};
    case Action::MoveWordLeftAndModifySelection: return {-50, 0};
    case Action::MoveParagraphForwardAndModifySelection: return {0, 50};
    case Action::MoveParagraphBackwardAndModifySelection: return {0, -50};
    default: return {};
    }
}

// Without selected cells the action nudges the selected graphics or does nothing; otherwise it is
// mapped to one of the helpers above. The step, jump and end helpers take vertical first and then
// forward, so (false, true) means right and (true, false) means up.
void PLEditView::perform(Action action)
{
    TSSelection* s = selection();
    if (!s || !dataSource())
        return;
    if (s->isEmpty()) {
        const QPointF nudge = graphicNudge(action);
        if (!nudge.isNull())
            moveGraphics(m_selectedGraphics, nudge);
        return;
    }
    switch (action) {
    case Action::MoveRight: moveStep(false, true); break;
    case Action::MoveLeft: moveStep(false, false); break;
    case Action::MoveDown: moveStep(true, true); break;
    case Action::MoveUp: moveStep(true, false); break;
    case Action::MoveForward:
    case Action::MoveBackward:
        // With Option held and no range, these two actions change nothing; otherwise they step
        // sideways as the arrow actions do.
        if ((m_modifier & OptionKey) && !s->isRange())
            break;
        moveStep(false, action == Action::MoveForward);
        break;
    case Action::MoveRightAndModifySelection:
    case Action::MoveForwardAndModifySelection: modifyStep(false, true, false); break;
    case Action::MoveLeftAndModifySelection:
    case Action::MoveBackwardAndModifySelection: modifyStep(false, false, false); break;
    case Action::MoveDownAndModifySelection: modifyStep(true, true, false); break;
    case Action::MoveUpAndModifySelection: modifyStep(true, false, false); break;
    case Action::MoveWordRight: moveToNonEmpty(false, true); break;
    case Action::MoveWordLeft: moveToNonEmpty(false, false); break;
    case Action::MoveToEndOfParagraph: moveToNonEmpty(true, true); break;
    case Action::MoveToBeginningOfParagraph: moveToNonEmpty(true, false); break;
    case Action::MoveWordRightAndModifySelection: modifyStep(false, true, true); break;
    case Action::MoveWordLeftAndModifySelection: modifyStep(false, false, true); break;
    case Action::MoveParagraphForwardAndModifySelection: modifyStep(true, true, true); break;
    case Action::MoveParagraphBackwardAndModifySelection: modifyStep(true, false, true); break;
    case Action::MoveToBeginningOfDocument: moveToEnd(true, false, false); break;
    case Action::MoveToEndOfDocument: moveToEnd(true, true, false); break;
    case Action::MoveToBeginningOfLine: moveToEnd(false, false, false); break;
    case Action::MoveToEndOfLine: moveToEnd(false, true, false); break;
    case Action::MoveToBeginningOfDocumentAndModifySelection: moveToEnd(true, false, true); break;
    case Action::MoveToEndOfDocumentAndModifySelection: moveToEnd(true, true, true); break;
    case Action::MoveToBeginningOfLineAndModifySelection: moveToEnd(false, false, true); break;
    case Action::MoveToEndOfLineAndModifySelection: moveToEnd(false, true, true); break;
    case Action::MoveToFirstCell: moveToCorner(false, false); break;
    case Action::MoveToLastUsedCell: moveToCorner(true, false); break;
    case Action::MoveToFirstCellAndModifySelection: moveToCorner(false, true); break;
    case Action::MoveToLastUsedCellAndModifySelection: moveToCorner(true, true); break;
    // The flag asks for columns, so false selects whole rows.
    case Action::SelectRows: selectCurrentLines(false); break;
    case Action::SelectColumns: selectCurrentLines(true); break;
    case Action::PageUp: pageMove(false); break;
    case Action::PageDown: pageMove(true); break;
    // The two scroll actions go to the scroll view and leave the selection untouched here, unlike
    // PageUp and PageDown, which move the current cell.
    case Action::ScrollPageUp:
        if (TSScrollView* scroll = enclosingScrollView())
            scroll->scrollPageUp();
        break;
    case Action::ScrollPageDown:
        if (TSScrollView* scroll = enclosingScrollView())
            scroll->scrollPageDown();
        break;
    case Action::InsertTab:
    case Action::InsertBacktab:
    case Action::InsertNewline: tabOrReturn(action); break;
    }
}
