/*
 * Keeps a selection's rectangle and cursor, and answers what the sheet holds there. New ranges
 * pass through setRangeFromColumnIndex, which orders the corners and then either posts
 * SelectionChanged itself or leaves that to setCurrent, where the cursor is clamped to real
 * indexes. Tab and Return work out the next position on local copies and hand it to setCurrent as
 * well. The queries for merged blocks and inspectors read the sheet afresh on each call; they look
 * at the whole rectangle for a range and, mostly, at the cursor cell otherwise.
 */
#include "TSSelection.h"

#include "NotificationCenter.h"
#include "TSCell.h"
#include "TSCellWalk.h"
#include "TSChangeController.h"
#include "TSColumn.h"
#include "TSDocument.h"
#include "TSMergedCell.h"
#include "TSPointCoder.h"
#include "TSRow.h"
#include "TSRange.h"
#include "TSSheet.h"
#include "TSStyle.h"
#include "UndoManager.h"

#include <QDebug>
#include <QFont>
#include <QVariantMap>
#include <algorithm>

namespace {

const QString FromKey = QStringLiteral("from");
const QString ToKey = QStringLiteral("to");
const QString CurrentKey = QStringLiteral("current");

// Both corners count as inside, and `from` must not exceed `to` on either axis. A -1 in `from`
// needs no special case: whole rows from (-1, 2) to (9, 4) contain (0, 3), since -1 <= 0.
bool contains(_TSPoint from, _TSPoint to, _TSPoint point)
{
    return from.column <= point.column && point.column <= to.column && from.row <= point.row && point.row <= to.row;
}

} // namespace

ObservationKey TSSelection::zeroKey()
{
    static const ObservationKey key = ObservationKey::named(QStringLiteral("zero"));
    return key;
}

TSSelection::TSSelection(TSSheet* sheet)
{
    setSheet(sheet);
}

TSSelection::~TSSelection()
{
    setUndoManager(nullptr);
}

Ref<TSSelection> TSSelection::selectionWithRange(TSSheet* sheet, _TSPoint from, _TSPoint to)
{
    auto selection = makeRef<TSSelection>(sheet);
    selection->m_from = from;
    selection->m_to = to;
    return selection;
}

void TSSelection::setSheet(TSSheet* sheet)
{
    if (m_sheet.get() != sheet)
        m_sheet = sheet;
}

_TSPoint TSSelection::origin() const
{
    return {std::max(m_from.column, 0), std::max(m_from.row, 0)};
}

UndoManager* TSSelection::undoManager()
{
    // The lookup is repeated on each call until the sheet belongs to a document, so a selection
    // made early still gets its manager later.
    if (!m_undoManager && m_sheet && m_sheet->document())
        setUndoManager(m_sheet->undoManager());
    return m_undoManager;
}

void TSSelection::setUndoManager(UndoManager* manager)
{
    // Setting the same manager again must return here, or the actions registered for this
    // selection would be dropped.
    if (manager == m_undoManager)
        return;
    if (m_undoManager)
        m_undoManager->removeAllActions(this);
    m_undoManager = manager;
}

// --- Range and cursor

void TSSelection::setRangeFromColumnIndex(int fromColumn, int fromRow, int toColumn, int toRow)
{
    const _TSPoint oldFrom = m_from;
    const _TSPoint oldTo = m_to;
    m_from = {std::min(fromColumn, toColumn), std::min(fromRow, toRow)};
    m_to = {std::max(fromColumn, toColumn), std::max(fromRow, toRow)};
    // The corners are already written when both announcements go out, so an observer that reads
    // the range in either of them sees the new one.
    willChangeValueForKey(zeroKey());
    didChangeValueForKey(zeroKey());
    // Either branch posts at most once. With the cursor at (1, 1), a change from (0, 0)..(2, 2) to
    // (0, 0)..(3, 3) keeps the cursor and posts here; a change to (5, 5)..(6, 6) moves it to (5,
    // 5) and setCurrent posts.
    if (contains(m_from, m_to, m_current)) {
        if (m_from != oldFrom || m_to != oldTo)
            NotificationCenter::defaultCenter().post(SelectionChanged, this);
    } else {
        setCurrent(m_from);
    }
}

void TSSelection::scaleRangeFromAnchor(_TSPoint anchor, _TSPoint current)
{
    // The range has to come first, as it may move the cursor to the top-left corner. Dragging from
    // (4, 4) back to (2, 1) gives the rectangle (2, 1)..(4, 4) with the cursor at (2, 1), the end
    // being dragged.
    setRangeFromColumnIndex(anchor.column, anchor.row, current.column, current.row);
    setCurrent(current);
}

void TSSelection::setCurrent(_TSPoint current)
{
    m_current = {std::max(current.column, 0), std::max(current.row, 0)};
    NotificationCenter::defaultCenter().post(SelectionChanged, this);
}

// One cursor step along an axis of the rectangle (columns for Tab, rows for Return),
// wrapping onto the next line across it. Only the axis of movement skips a merged block:
// the step to the next line is a plain one, so the cursor may rest on a covered slot and
// leave it by the block's edge next time.
namespace {

// `along` and `across` refer to the caller's variables, so a step changes them in place. Return
// uses the same code as Tab with the two axes exchanged.
struct CursorStep {
    int& along;
    int& across;
    int firstAlong, lastAlong, firstAcross, lastAcross;

    void forward(int blockLast)
    {
        // Jumping to the block's far edge before the increment leaves the block in one step: from
        // column 1 of a block over columns 1 to 3 the cursor goes to 4, or wraps when the range
        // ends at 3. In a range (0, 0)..(2, 1), Tab at (2, 0) gives (0, 1) and at (2, 1) gives (0,
        // 0).
        along = std::max(along, blockLast);
        if (++along > lastAlong) {
            along = firstAlong;
            if (++across > lastAcross)
                across = firstAcross;
        }
    }
    void backward(int blockFirst)
    {
        along = std::min(along, blockFirst);
        if (--along < firstAlong) {
            along = lastAlong;
            if (--across < firstAcross)
                across = lastAcross;
        }
    }
};

} // namespace

void TSSelection::stepCursor(bool downRows, Qt::KeyboardModifiers modifiers)
{
    int c = m_current.column;
    int r = m_current.row;
    const TSCell* cell = m_sheet ? m_sheet->cellAtColumnIndex(c, r) : nullptr;
    const auto* block = cell && cell->isMergedCell() ? static_cast<const TSMergedCell*>(cell) : nullptr;
    const bool backwards = modifiers & Qt::ShiftModifier;
    if (downRows) {
        CursorStep step{r, c, m_from.row, m_to.row, m_from.column, m_to.column};
        // Without a block the current index stands for its edge, which makes the edge adjustment
        // in the step do nothing.
        backwards ? step.backward(block ? block->fromRow()->index() : r) : step.forward(block ? block->toRow()->index() : r);
    } else {
        CursorStep step{c, r, m_from.column, m_to.column, m_from.row, m_to.row};
        backwards ? step.backward(block ? block->fromColumn()->index() : c)
                  : step.forward(block ? block->toColumn()->index() : c);
    }
    setCurrent({c, r});
}

// --- Counts and text

float TSSelection::width() const
{
    // A whole axis starts at -1, which is no real column, so measuring starts at 0.
    return m_sheet && !isEmpty() ? m_sheet->widthFromColumnIndex(std::max(m_from.column, 0), m_to.column) : 0.0f;
}

float TSSelection::height() const
{
    return m_sheet && !isEmpty() ? m_sheet->heightFromRowIndex(std::max(m_from.row, 0), m_to.row) : 0.0f;
}

QString TSSelection::string() const
{
    const QString from = TSColumn::stringForIndex(m_from.column) + TSRow::stringForIndex(m_from.row);
    if (!isRange())
        return from;
    return from + u':' + TSColumn::stringForIndex(m_to.column) + TSRow::stringForIndex(m_to.row);
}

QString TSSelection::description() const
{
    return QStringLiteral("<TSSelection: 0x%1>").arg(quintptr(this), 0, 16) + TSPointCoder::stringFromPointRange(range());
}

QString TSSelection::cellStringValueAtSelectionColumnIndex(int column, int row) const
{
    return m_sheet->cellStringValueAtColumnIndex(column + m_from.column, row + m_from.row);
}

// --- Saved ranges

void TSSelection::saveSelectedRange()
{
    QVariantMap record;
    record.insert(FromKey, TSPointCoder::stringFromPoint(m_from));
    record.insert(ToKey, TSPointCoder::stringFromPoint(m_to));
    record.insert(CurrentKey, TSPointCoder::stringFromPoint(m_current));
    m_savedRanges.append(record);
}

void TSSelection::restoreSelectedRange()
{
    if (m_savedRanges.isEmpty()) {
        qWarning().noquote() << QStringLiteral("TSSelection restoreSelectedRange without saveSelectedRange!");
        return;
    }
    // The record leaves the stack before it is checked, so a damaged one is used up too and the
    // next restore reaches the one saved before it.
    const QVariantMap record = m_savedRanges.takeLast().toMap();
    const _TSPoint from = TSPointCoder::pointFromString(record.value(FromKey).toString());
    const _TSPoint to = TSPointCoder::pointFromString(record.value(ToKey).toString());
    const _TSPoint current = TSPointCoder::pointFromString(record.value(CurrentKey).toString());
    // A damaged record names no rectangle: it is dropped rather than selected.
    if (TSPointCoder::isNotFound(from) || TSPointCoder::isNotFound(to)) {
        qWarning().noquote() << QStringLiteral("TSSelection restoreSelectedRange: damaged saved range dropped");
        return;
    }
    setRangeFromColumnIndex(from.column, from.row, to.column, to.row);
    // Set after the range, so that the saved cursor replaces whatever the range change chose. An
    // unreadable cursor falls back to the top-left corner, with a -1 there clamped to 0.
    setCurrent(TSPointCoder::isNotFound(current) ? m_from : current);
}

// --- Merged blocks

bool TSSelection::isSingleMergedCell() const
{
    if (isRange() || !m_sheet)
        return false;
    const _TSPoint o = origin();
    const TSCell* cell = m_sheet->cellAtColumnIndex(o.column, o.row);
    return cell && cell->isMergedCell();
}

bool TSSelection::canSplitMergedCells(bool* partial) const
{
    if (partial)
        *partial = false;
    if (!m_sheet)
        return false;
    bool found = false;
    const TSMergedCell* last = nullptr;
    TSCellWalk::forEachCell(m_sheet.get(), m_from.column, m_from.row, m_to.column, m_to.row, [&](int, int, TSCell* cell) {
        // Without `partial` one block settles the answer, so the remaining cells are passed over.
        // With it the walk must look at further blocks, because a later one may stick out.
        if (!cell->isMergedCell() || (found && !partial))
            return;
        found = true;
        const auto* block = static_cast<const TSMergedCell*>(cell);
        // Neighbouring cells of one block usually follow each other, so remembering the last block
        // saves checking its corners again.
        if (!partial || block == last)
            return;
        last = block;
        const _TSPointRange r = block->pointRange();
        // Both corners inside mean the whole block is inside. Selecting (0, 0)..(1, 1) over a
        // block (1, 1)..(2, 2) is partial, as (2, 2) lies outside.
        if (!contains(m_from, m_to, r.from) || !contains(m_from, m_to, r.to))
            *partial = true;
    });
    return found;
}

bool TSSelection::canMergeCells() const
{
    // A merged block needs real corners, so whole rows, whole columns and the whole sheet are
    // refused along with single cells.
    if (!isRange() || isEmpty() || m_from.column < 0 || m_from.row < 0)
        return false;
    bool partial = false;
    // Only `partial` matters here: blocks wholly inside the rectangle do not prevent a merge, and
    // a rectangle without blocks leaves it false.
    canSplitMergedCells(&partial);
    return !partial;
}

void TSSelection::mergeCells()
{
    if (canMergeCells())
        m_sheet->mergeCellsFrom(m_from, m_to, m_current);
}

void TSSelection::splitMergedCells()
{
    // A block that sticks out of the selection counts as well, as no `partial` is asked for.
    if (!canSplitMergedCells())
        return;
    // Splitting a block puts plain cells into all its slots, so each is split once.
    std::vector<_TSPoint> anchors;
    const TSMergedCell* last = nullptr;
    TSCellWalk::forEachCell(m_sheet.get(), m_from.column, m_from.row, m_to.column, m_to.row, [&](int c, int r, TSCell* cell) {
        if (!cell->isMergedCell() || cell == last)
            return;
        last = static_cast<const TSMergedCell*>(cell);
        anchors.push_back({c, r});
    });
    // Splitting waits until the walk is over, because it replaces the very cells being walked.
    for (const _TSPoint& p : anchors)
        m_sheet->splitMergedCellAtColumnIndex(p.column, p.row);
}

// --- What the inspectors show

QList<TSStyle*> TSSelection::styles() const
{
    if (isEmpty())
        return {};
    if (isRange())
        return m_sheet->cellStylesFromColumnIndex(m_from.column, m_from.row, m_to.column, m_to.row);
    return {m_sheet->styleAtColumnIndex(m_current.column, m_current.row)};
}

QList<bool> TSSelection::locked() const
{
    if (isEmpty())
        return {};
    if (isRange())
        return m_sheet->cellsLockedFromColumnIndex(m_from.column, m_from.row, m_to.column, m_to.row);
    const TSCell* cell = m_sheet->cellAtColumnIndex(m_current.column, m_current.row);
    // A position without a cell object is reported as locked.
    return {cell ? cell->isLocked() : true};
}

QStringList TSSelection::comments() const
{
    if (isEmpty())
        return {};
    if (isRange())
        return m_sheet->cellCommentsFromColumnIndex(m_from.column, m_from.row, m_to.column, m_to.row);
    // The cursor is held within the sheet's last indexes before the lookup. A missing comment
    // becomes an empty text, so a single cell always yields one entry.
    const QString comment = m_sheet->cellCommentAtColumnIndex(std::min(m_sheet->maxColumns(), m_current.column),
                                                              std::min(m_sheet->maxRows(), m_current.row));
    return {comment.isNull() ? QStringLiteral("") : comment};
}

QList<QFont> TSSelection::fonts() const
{
    if (isRange()) {
        // The origin replaces a -1 by 0 here, whereas styles, locks and comments hand the stored
        // corner to the sheet unchanged.
        const _TSPoint o = origin();
        return m_sheet->cellFontsFromColumnIndex(o.column, o.row, m_to.column, m_to.row);
    }
    return {m_sheet->styleAtColumnIndex(m_current.column, m_current.row)->font()};
}

QList<Ref<TSRow>> TSSelection::rows() const
{
    if (isRange())
        return m_sheet->rowsFromRowIndex(std::max(m_from.row, 0), m_to.row);
    TSRow* row = m_sheet->rowAtIndex(m_current.row);
    // A row without an object of its own is represented by the sheet's default row, so the list
    // holds a usable row; columns does the same with the default column.
    return {Ref<TSRow>(row ? row : m_sheet->defaultRow())};
}

QList<Ref<TSColumn>> TSSelection::columns() const
{
    if (isRange())
        return m_sheet->columnsFromColumnIndex(std::max(m_from.column, 0), m_to.column);
    TSColumn* column = m_sheet->columnAtIndex(m_current.column);
    return {Ref<TSColumn>(column ? column : m_sheet->defaultColumn())};
}

QList<Ref<TSExpression>> TSSelection::observerForRange(_TSPointRange range, TSSheet* sheet)
{
    // The controller serves only as a collector: each cell in the range adds its observers to it,
    // and the list is taken out before the controller is cleared.
    auto controller = makeRef<TSChangeController>();
    TSCellWalk::forEachCell(sheet, range.from.column, range.from.row, range.to.column, range.to.row,
                            [&](int, int, TSCell* cell) { cell->collectObserver(controller.get()); });
    QList<Ref<TSExpression>> observers = controller->observer();
    controller->clear();
    return observers;
}
