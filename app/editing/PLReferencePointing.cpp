/*
 * Writes cell references into the text being edited when the user points at cells. A press inserts
 * a reference and remembers where it stands in m_start and m_length; while the button is down,
 * mouse moves, modifier changes and a timer all lead to track, which replaces that stretch with
 * the reference or range now pointed at. endTracking stops the drag and remembers the editor's
 * selection, by which the next press knows whether it continues a list of references. Outside a
 * drag, hovering shows a handle and a tip with the reference.
 */
#include "PLReferencePointing.h"

#include "PLDocument.h"
#include "PLEditView.h"
#include "PLTextFieldEditor.h"
#include "PLToolTip.h"
#include "TSColumn.h"
#include "TSDocument.h"
#include "TSRow.h"
#include "TSSelection.h"
#include "TSSheet.h"

#include <QCursor>
#include <QMouseEvent>
#include <QTimer>

namespace {

// The first tick comes quickly, later ones every 50 ms. The ticks keep the view scrolling while
// the pointer rests outside it and sends no moves.
constexpr int FirstPeriodMs = 10;
constexpr int PeriodMs = 50;

} // namespace

PLReferencePointing::PLReferencePointing(PLDocument* document)
    : QObject(document), m_document(document)
{
}

PLReferencePointing::~PLReferencePointing() = default;

// Option fixes the column and Command the row: for column text B and row text 3 the results are
// B3, $B3, B$3 and, with both, $B$3.
QString PLReferencePointing::referenceText(_TSPoint point, Qt::KeyboardModifiers modifiers)
{
    QString text;
    if (modifiers & PLEditView::OptionKey)
        text += u'$';
    text += TSColumn::stringForIndex(point.column);
    if (modifiers & PLEditView::CommandKey)
        text += u'$';
    return text + TSRow::stringForIndex(point.row);
}

void PLReferencePointing::reset()
{
    // No real selection starts at -1, so the next press adds no separator.
    m_lastSelection = {-1, 0};
}

PLTextFieldEditor* PLReferencePointing::field() const
{
    return m_document ? m_document->content() : nullptr;
}

// The unquoted form is for tips; the quoted one, made with the document's locale, goes into the
// edited text. The sheet must not be null.
QString PLReferencePointing::sheetPrefix(TSSheet* sheet, bool quoted) const
{
    if (!quoted)
        return sheet->name() + u'!';
    const QVariantMap locale = m_document && m_document->document() ? m_document->document()->locale() : QVariantMap();
    return sheet->descriptionWithLocale(locale) + u'!';
}

void PLReferencePointing::mouseMovedToPoint(_TSPoint point)
{
    // During a drag the handle and the tip belong to track.
    if (!m_document || isTracking())
        return;
    PLEditView* active = m_document->editView();
    PLEditView* input = m_document->inputView();
    if (!active)
        return;
    // The cell being edited is not offered as a reference to itself, so it is treated like a point
    // outside the cells.
    const bool atInputCell = input == active && input->selection()->current() == point;
    if (point == TSNotFoundPoint || atInputCell) {
        active->clearHandle();
        if (PLToolTip* tip = m_document->existingToolTip())
            tip->hide();
        return;
    }
    active->setHandle({point, point});
    const Qt::KeyboardModifiers modifiers = active->modifier();
    const QString reference = referenceText(point, modifiers);
    QString tip;
    if (modifiers & Qt::ShiftModifier)
        tip = u':' + reference;
    else if (active != input && active->sheet())
        tip = sheetPrefix(active->sheet(), false) + reference;
    else
        tip = reference;
    m_document->toolTip()->showAtMouseLocation(tip, QCursor::pos());
}

void PLReferencePointing::mouseDownAtPoint(_TSPoint point, const QMouseEvent* event)
{
    if (!m_document)
        return;
    PLEditView* active = m_document->editView();
    PLEditView* input = m_document->inputView();
    PLTextFieldEditor* editor = field();
    if (!active || !editor || !editor->isEditing())
        return;
    if (input == active && input->selection()->current() == point)
        return;
    const Qt::KeyboardModifiers modifiers = active->modifier();
    QString reference = referenceText(point, modifiers);
    // Shift extends what is already written into a range by adding a colon and the second corner.
    // No drag starts, but the selection is remembered, so a following press adds a separator.
    if (modifiers & Qt::ShiftModifier) {
        m_document->continueInput(u':' + reference);
        m_lastSelection = editor->selectedRange();
        return;
    }
    if (active != input && active->sheet())
        reference = sheetPrefix(active->sheet(), true) + reference;
    const Range caret = editor->selectedRange();
    // The length is taken before the separator is added, and the start skips it, so a drag
    // replaces the reference and leaves the separator. With the caret at 5 and B3 pointed at,
    // ";B3" is inserted, m_start is 6 and m_length 2.
    m_length = int(reference.size());
    // An unchanged selection means nothing was typed or moved since the last reference, so this
    // one is a further item.
    if (caret == m_lastSelection) {
        reference.prepend(u';');
        m_start = caret.start + 1;
    } else {
        m_start = caret.start;
    }
    m_document->continueInput(reference);
    active->setHandle({point, point});

    m_view = active;
    m_origin = point;
    // Starting from the pressed cell and flags keeps track from rewriting the text until one of
    // them changes.
    m_lastCell = point;
    m_lastFlags = modifiers;
    m_flags = modifiers;
    m_global = event ? event->globalPosition() : QPointF(QCursor::pos());
    // Kept in view coordinates, so that track can tell in which direction the pointer has gone.
    m_pressLocation = active->viewPointForWidgetPoint(active->mapFromGlobal(m_global));
    active->installEventFilter(this);
    if (!m_periodic) {
        m_periodic = new QTimer(this);
        connect(m_periodic, &QTimer::timeout, this, [this] {
            m_periodic->setInterval(PeriodMs);
            track(m_global, m_flags);
        });
    }
    m_periodic->start(FirstPeriodMs);
}

bool PLReferencePointing::eventFilter(QObject* watched, QEvent* event)
{
    // Moves and the left button's release are consumed during a drag, so the view does not handle
    // them as well; releases of other buttons pass on to it.
    if (watched != m_view)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        m_global = mouse->globalPosition();
        m_flags = mouse->modifiers();
        track(m_global, m_flags);
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            endTracking();
            return true;
        }
        return false;
    default:
        return QObject::eventFilter(watched, event);
    }
}

void PLReferencePointing::modifiersChanged(Qt::KeyboardModifiers modifiers)
{
    if (!isTracking())
        return;
    m_flags = modifiers;
    // Uses the last pointer position, so the dollar signs change at once without a mouse move.
    track(m_global, m_flags);
}

void PLReferencePointing::track(QPointF global, Qt::KeyboardModifiers flags)
{
    PLEditView* view = m_view;
    PLTextFieldEditor* editor = field();
    // The edit can end while the button is still down; the drag then ends too, instead of writing
    // into a field no longer being edited.
    if (!view || !view->sheet() || !editor || !editor->isEditing() || !m_document) {
        endTracking();
        return;
    }
    flags &= ~Qt::KeypadModifier;
    TSSheet* sheet = view->sheet();
    const int maxColumns = sheet->maxColumns();
    const int maxRows = sheet->maxRows();
    const TSPointF location = view->viewPointForWidgetPoint(view->mapFromGlobal(global));
    int column;
    int row;
    if (view->mode() == 0) {
        const _TSPoint cell = view->convertPoint(location, true);
        // Left of or above the origin means index 0; any other miss means the highest index, so
        // dragging past the far edge reaches the last column or row.
        column = location.x < 0 ? 0 : (cell.column < 0 || cell.column > maxColumns ? maxColumns : cell.column);
        row = location.y < 0 ? 0 : (cell.row < 0 || cell.row > maxRows ? maxRows : cell.row);
    } else {
        int previous = NSNotFound;
        int next = NSNotFound;
        column = view->columnAtPointLayout(location, true, &previous, &next);
        // Where the layout has no column at the point, a neighbour is chosen by the direction from
        // the press: next when the pointer went left, previous when it went right. Rows below
        // follow the same rule.
        if (column == NSNotFound || column < 0)
            column = location.x < m_pressLocation.x ? next : (location.x > m_pressLocation.x ? previous : NSNotFound);
        int rowPrevious = NSNotFound;
        int rowNext = NSNotFound;
        row = view->rowAtPointLayout(location, true, &rowPrevious, &rowNext);
        if (row == NSNotFound || row < 0)
            row = location.y < m_pressLocation.y ? rowNext : (location.y > m_pressLocation.y ? rowPrevious : NSNotFound);
        const TSRectF visible = view->visibleRect();
        // Outside the visible area the view scrolls towards the pointer before the cell is
        // checked, so this happens even when no new reference results.
        if (location.x < visible.x || location.x > visible.right() || location.y < visible.y || location.y > visible.bottom()) {
            const int toColumn = column != NSNotFound ? column : (visible.right() >= location.x ? previous : next);
            const int toRow = row != NSNotFound ? row : (visible.bottom() >= location.y ? rowPrevious : rowNext);
            if (toColumn != NSNotFound && toColumn >= 0)
                view->scrollColumnToVisible(toColumn);
            if (toRow != NSNotFound && toRow >= 0)
                view->scrollRowToVisible(toRow);
        }
    }
    if (row < 0 || row > maxRows || column < 0 || column > maxColumns)
        return;
    const _TSPoint cell{column, row};
    // Timer ticks arrive about twenty times a second; without this test each would rewrite the
    // same text.
    if (cell == m_lastCell && flags == m_lastFlags)
        return;
    // Removes exactly what was inserted last, so m_length must match that text. With B3 at 6, a
    // drag to D5 removes 2 characters and inserts "B3:D5"; the next change removes 5.
    editor->setSelectedRange({m_start, m_length});
    editor->deleteForward();
    // The corners are put in order, so dragging up or left from the pressed cell still writes the
    // smaller column and row first.
    const _TSPoint from{std::min(m_origin.column, column), std::min(m_origin.row, row)};
    const _TSPoint to{std::max(m_origin.column, column), std::max(m_origin.row, row)};
    QString inserted = referenceText(from, flags);
    QString tip = inserted;
    if (view != m_document->inputView()) {
        // The sheet stands before the first corner only, and it is counted in m_length because it
        // is part of the inserted text.
        inserted.prepend(sheetPrefix(sheet, true));
        tip.prepend(sheetPrefix(sheet, false));
    }
    if (from != to) {
        inserted += u':' + referenceText(to, flags);
        tip += u':' + referenceText(to, flags);
    }
    m_length = int(inserted.size());
    m_document->continueInput(inserted);
    view->setHandle({from, to});
    // Scrolls to the cell under the pointer rather than to the range's larger corner, which may be
    // the pressed cell.
    view->scrollColumnToVisible(column);
    view->scrollRowToVisible(row);
    m_document->toolTip()->showAtMouseLocation(tip, global.toPoint());
    m_lastCell = cell;
    m_lastFlags = flags;
}

void PLReferencePointing::endTracking()
{
    if (m_periodic)
        m_periodic->stop();
    PLEditView* view = m_view;
    // Cleared before the clean-up, so an event reaching the filter meanwhile is no longer taken as
    // part of the drag.
    m_view = nullptr;
    if (view) {
        view->removeEventFilter(this);
        view->clearHandle();
    }
    if (m_document) {
        if (PLToolTip* tip = m_document->existingToolTip())
            tip->hide();
        if (PLTextFieldEditor* editor = field())
            m_lastSelection = editor->selectedRange();
    }
}
