#include "TSExprRangeReference.h"

#include "ObjectVariant.h"
#include "TSCell.h"
#include "TSChangeController.h"
#include "TSColumn.h"
#include "TSDocument.h"
#include "TSExprEmptyCell.h"
#include "TSExprError.h"
#include "TSExprList.h"
#include "TSExprReference.h"
#include "TSLocaleEntry.h"
#include "TSMergedCell.h"
#include "TSNotifications.h"
#include "TSProcessShared.h"
#include "TSRangeIndex.h"
#include "TSReferenceSyntax.h"
#include "TSRow.h"
#include "TSSheet.h"
#include "UndoManager.h"

#include <algorithm>
#include <limits>

static_assert(sizeof(void*) != 8 || sizeof(TSExprRangeReference) <= 128);

namespace {

template <typename Line>
int indexOf(const Ref<Line>& line)
{
    return line ? line->index() : -1;
}

// Sets the trigger for the time of a relay, whatever happens inside it.
struct TriggerScope {
    TSExpression*& slot;
    TSExpression* saved;
    TriggerScope(TSExpression*& s, TSExpression* value) : slot(s), saved(s) { slot = value; }
    ~TriggerScope() { slot = saved; }
};

TSExpression* emptyValue()
{
    return TSExprEmptyCell::emptyCellExpression();
}

} // namespace

// --- Construction

TSExprRangeReference::TSExprRangeReference(TSSheet* sheet, int fromColumnIndex, bool fixedFromColumn, int fromRowIndex,
                                           bool fixedFromRow, int toColumnIndex, bool fixedToColumn, int toRowIndex,
                                           bool fixedToRow)
{
    setUpRange(sheet, fromColumnIndex, fixedFromColumn, fromRowIndex, fixedFromRow, toColumnIndex, fixedToColumn,
               toRowIndex, fixedToRow);
}

void TSExprRangeReference::setUpRange(TSSheet* sheet, int fromColumnIndex, bool fixedFromColumn, int fromRowIndex,
                                      bool fixedFromRow, int toColumnIndex, bool fixedToColumn, int toRowIndex,
                                      bool fixedToRow)
{
    setSheet(sheet);
    if (fromColumnIndex > toColumnIndex) {
        std::swap(fromColumnIndex, toColumnIndex);
        std::swap(fixedFromColumn, fixedToColumn);
    }
    if (fromRowIndex > toRowIndex) {
        std::swap(fromRowIndex, toRowIndex);
        std::swap(fixedFromRow, fixedToRow);
    }
    if (sheet) {
        setFromColumn(sheet->createColumnAtIndex(fromColumnIndex));
        setToColumn(sheet->createColumnAtIndex(toColumnIndex));
        setFromRow(sheet->createRowAtIndex(fromRowIndex));
        setToRow(sheet->createRowAtIndex(toRowIndex));
    }
    m_fromFixedColumn = fixedFromColumn;
    m_toFixedColumn = fixedToColumn;
    m_fromFixedRow = fixedFromRow;
    m_toFixedRow = fixedToRow;
    attachNotifications();
}

TSExprRangeReference::TSExprRangeReference(TSExprReference* from, TSExprReference* to)
{
    TSExprReference* first = from ? from : to;
    if (!first)
        return;
    setSheet(first->sheet());
    setSheetReference(first->isSheetReference());
    if (!from || !to)
        return;
    const bool columnsInOrder = indexOf(Ref<TSColumn>(from->column())) <= indexOf(Ref<TSColumn>(to->column()));
    TSExprReference* left = columnsInOrder ? from : to;
    TSExprReference* right = columnsInOrder ? to : from;
    setFromColumn(left->column());
    m_fromFixedColumn = left->isFixedColumn();
    setToColumn(right->column());
    m_toFixedColumn = right->isFixedColumn();
    const bool rowsInOrder = indexOf(Ref<TSRow>(from->row())) <= indexOf(Ref<TSRow>(to->row()));
    TSExprReference* top = rowsInOrder ? from : to;
    TSExprReference* bottom = rowsInOrder ? to : from;
    setFromRow(top->row());
    m_fromFixedRow = top->isFixedRow();
    setToRow(bottom->row());
    m_toFixedRow = bottom->isFixedRow();
    attachNotifications();
}

void TSExprRangeReference::attachNotifications()
{
    TSSheet* s = sheet();
    if (s && s->isLoading()) {
        // The loader's cells are read once it is done.
        m_cellsActive = false;
        handToDocument();
    } else {
        m_cellsActive = true;
    }
    m_builtCount = numberOfCells();
    m_observerColumnNotifications = m_fromColumn.get() != m_toColumn.get();
    m_observerRowNotifications = m_fromRow.get() != m_toRow.get();
    // Last, so that the index never sees a range still being made.
    if (s)
        s->makeRangeIndex()->addRange(this);
}

TSExprRangeReference::~TSExprRangeReference()
{
    if (m_indexSlot >= 0)
        sheet()->rangeIndex()->removeRange(this);
    setSheetReference(false);
    setFromColumn(nullptr);
    setToColumn(nullptr);
    setFromRow(nullptr);
    setToRow(nullptr);
}

Ref<TSExprRangeReference> TSExprRangeReference::createFromReferenz(TSExprReference* from, TSExprReference* to)
{
    return makeRef<TSExprRangeReference>(from, to);
}

Ref<TSExprRangeReference> TSExprRangeReference::create(const QString& givenText, TSSheet* sheet)
{
    if (givenText.size() < 5 || !sheet)
        return nullptr;
    QString text = givenText.trimmed().toUpper();
    TSSheet* target = namedSheet(text, sheet);
    if (!target)
        return nullptr;
    TSReferencePosition from, to;
    if (!TSReferenceSyntax::readRange(text, &from, &to))
        return nullptr;
    for (const TSReferencePosition& corner : {from, to})
        if (corner.column > target->maxColumns() || corner.row < 0 || corner.row > target->maxRows())
            return nullptr;
    auto range = makeRef<TSExprRangeReference>(target, from.column, from.fixedColumn, from.row, from.fixedRow, to.column,
                                               to.fixedColumn, to.row, to.fixedRow);
    if (target != sheet)
        range->setSheetReference(true);
    return range;
}

TSExprRangeReference* TSExprRangeReference::errorReference()
{
    static TSExprRangeReference* const broken = keepForProcess(new TSExprRangeReference);
    return broken;
}

// --- Corners

void TSExprRangeReference::setCorner(Ref<TSColumn>& corner, const Ref<TSColumn>& other, TSColumn* column)
{
    if (column == corner.get())
        return;
    willChangeValueForKey(ObservationKey::description());
    Ref<TSColumn> old = corner;
    // A line that is both corners is observed once.
    if (column && column != other.get())
        column->addNameObserver(this);
    if (old && old != other)
        old->removeNameObserver(this);
    corner = column;
    didChangeValueForKey(ObservationKey::description());
    if (m_indexSlot >= 0)
        sheet()->rangeIndex()->updateRange(this);
}

void TSExprRangeReference::setCorner(Ref<TSRow>& corner, TSRow* row)
{
    if (row == corner.get())
        return;
    willChangeValueForKey(ObservationKey::description());
    Ref<TSRow> old = corner;
    // The last row's name reaches the description and the count of cells; of the first row
    // only its leaving the sheet matters, and a row that is the first of many ranges is
    // renumbered by every insertion above it.
    const ObservationKey key = &corner == &m_fromRow ? TSRow::unplacedKey() : ObservationKey::name_();
    if (row)
        row->addObserver(this, key);
    if (old)
        old->removeObserver(this, key);
    corner = row;
    didChangeValueForKey(ObservationKey::description());
    if (m_indexSlot >= 0)
        sheet()->rangeIndex()->updateRange(this);
}

void TSExprRangeReference::setFromColumn(TSColumn* column)
{
    setCorner(m_fromColumn, m_toColumn, column);
}

void TSExprRangeReference::setToColumn(TSColumn* column)
{
    setCorner(m_toColumn, m_fromColumn, column);
}

void TSExprRangeReference::setFromRow(TSRow* row)
{
    setCorner(m_fromRow, row);
}

void TSExprRangeReference::setToRow(TSRow* row)
{
    setCorner(m_toRow, row);
}

// --- Covered cells

TSExprRangeReference::Span TSExprRangeReference::span() const
{
    return {indexOf(m_fromColumn), indexOf(m_fromRow), indexOf(m_toColumn), indexOf(m_toRow)};
}

TSExpression* TSExprRangeReference::valueAt(int column, int row, Kept* kept, double* number) const
{
    const TSSheet* s = sheet();
    const TSRow* r = s->rowAtIndex(row);
    const TSColumn* c = r && r->hasCells() ? s->columnAtIndex(column) : nullptr;
    const TSRowCells::Entry* entry = c ? r->cells().find(c->hashId()) : nullptr;
    if (!entry)
        return emptyValue();
    if (const TSRowCells::Parts* parts = kept ? entry->parts() : nullptr) {
        *kept = parts->isText() ? Kept::Text : Kept::Number;
        *number = parts->number();
        return nullptr;
    }
    TSCell* cell = r->cells().cellOf(*entry);
    if (cell->isMergedCell()) {
        // A merged block counts once, at its first row and column.
        const auto* block = static_cast<const TSMergedCell*>(cell);
        if (!block->fromRow() || block->fromRow()->index() != row || !block->fromColumn()
            || block->fromColumn()->index() != column)
            return emptyValue();
    }
    return cell;
}

template <typename Visit>
bool TSExprRangeReference::visitCovered(Visit&& visit) const
{
    const Span s = span();
    if (!s.valid() || !sheet() || !watchesCells())
        return true;
    if (s.toColumn - s.fromColumn < s.toRow - s.fromRow) {
        for (int c = s.fromColumn; c <= s.toColumn; ++c)
            for (int r = s.fromRow; r <= s.toRow; ++r)
                if (!visit(c, r))
                    return false;
    } else {
        for (int r = s.fromRow; r <= s.toRow; ++r)
            for (int c = s.fromColumn; c <= s.toColumn; ++c)
                if (!visit(c, r))
                    return false;
    }
    return true;
}

QList<Ref<TSExpression>> TSExprRangeReference::detectReferencedCells() const
{
    QList<Ref<TSExpression>> cells;
    if (span().valid() && sheet() && watchesCells())
        cells.reserve(std::max(numberOfCells(), 0));
    visitCovered([this, &cells](int column, int row) {
        cells.append(Ref<TSExpression>(valueAt(column, row)));
        return true;
    });
    return cells;
}

QList<Ref<TSRow>> TSExprRangeReference::detectReferencedRows() const
{
    QList<Ref<TSRow>> rows;
    const Span s = span();
    if (!s.valid() || !sheet() || !watchesCells())
        return rows;
    for (int r = s.fromRow; r <= s.toRow; ++r)
        if (TSRow* row = sheet()->rowAtIndex(r))
            rows.append(row);
    return rows;
}

int TSExprRangeReference::numberOfCells() const
{
    auto at = [](const auto& line) { return line ? line->index() : 0; };
    const qint64 fc = at(m_fromColumn), fr = at(m_fromRow), tc = at(m_toColumn), tr = at(m_toRow);
    if (fc < 0 || fr < 0 || tc < 0 || tr < 0)
        return 0;
    const qint64 height = tr - fr + 1;
    const qint64 width = tc - fc + 1;
    if (height <= 0 || width <= 0)
        return 0;
    return int(std::min<qint64>(height * width, std::numeric_limits<int>::max()));
}

void TSExprRangeReference::buildAndSetNewReferences()
{
    m_builtCount = numberOfCells();
    if (watchesCells())
        triggerChanges();
}

void TSExprRangeReference::updateReferencedCells()
{
    m_waiting = false;
    m_cellsActive = true;
    m_builtCount = numberOfCells();
}

void TSExprRangeReference::handToDocument()
{
    TSSheet* s = sheet();
    TSDocument* document = s ? s->document() : nullptr;
    if (!document || m_waiting)
        return;
    m_waiting = true;
    document->addWaitingRange(this);
}

// --- Owner and relay

void TSExprRangeReference::triggerChangesFrom(TSExpression* changed)
{
    TriggerScope scope(m_trigger, changed);
    triggerChanges();
}

void TSExprRangeReference::relayCellChange(TSCell* cell, TSChangeController* controller)
{
    if (!m_cellsActive || !watchesCells() || !hasObservers(ObservationKey::value()))
        return;
    Ref<TSExprRangeReference> keep(this);
    TriggerScope scope(m_trigger, cell);
    Ref<TSChangeController> made;
    if (!controller) {
        made = makeChangeController();
        made->beginWithObject(cell);
        controller = made.get();
    }
    if (!controller->isCircular() && !(controller->checkObserver() && controller->numberOfObserver() > 0))
        announceChange(controller);
    if (made)
        made->fireChanges();
}

void TSExprRangeReference::coveredCellAddedOrRemoved(TSCell* cell)
{
    if (!m_fromColumn || !m_toColumn || !watchesCells())
        return;
    TSSheet* s = sheet();
    if (!m_cellsActive || (s && s->isLoading())) {
        handToDocument();
        return;
    }
    m_builtCount = numberOfCells();
    // Within a bulk transaction the owner has to join once; the cell's own value still
    // reaches it through the relay.
    if (TSChangeController::openTransaction()) {
        if (m_joinedTransaction == TSChangeController::openTransactionSerial())
            return;
        m_joinedTransaction = TSChangeController::openTransactionSerial();
    }
    triggerChangesFrom(cell);
}

void TSExprRangeReference::checkReference() const
{
    const TSSheet* s = sheet();
    if (!s || !s->document())
        TSExprBrokenReference::sharedInstance()->raiseException();
    for (int index : {indexOf(m_fromRow), indexOf(m_fromColumn), indexOf(m_toRow), indexOf(m_toColumn)})
        if (index < 0)
            TSExprBrokenReference::sharedInstance()->raiseException();
}

void TSExprRangeReference::raiseException() const
{
    TSExprWrongDataType::sharedInstance()->raiseException();
}

void TSExprRangeReference::registerUndo(std::function<void()> action)
{
    if (UndoManager* um = undoManager())
        um->registerUndo(this, std::move(action));
}

// --- Values

void TSExprRangeReference::appendAllExpressions(QList<Ref<TSExpression>>& into) const
{
    const QList<Ref<TSExpression>> cells = detectReferencedCells();
    into.append(cells);
    for (qsizetype n = cells.size(); n < numberOfCells(); ++n)
        into.append(Ref<TSExpression>(emptyValue()));
}

bool TSExprRangeReference::visitAllExpressions(ValueVisitor visit, void* context) const
{
    return visitAllExpressions(visit, nullptr, context);
}

bool TSExprRangeReference::visitAllExpressions(ValueVisitor visit, KeptVisitor number, void* context) const
{
    // The padding of appendAllExpressions.
    qsizetype visited = 0;
    const bool whole = visitCovered([&](int column, int row) {
        ++visited;
        if (!number)
            return visit(valueAt(column, row), context);
        Kept kept = Kept::None;
        double keptNumber = 0;
        TSExpression* value = valueAt(column, row, &kept, &keptNumber);
        switch (kept) {
        case Kept::Number:
            return number(keptNumber, false, context);
        case Kept::Text:
            return number(0.0, true, context);
        case Kept::None:
            break;
        }
        return visit(value, context);
    });
    if (!whole)
        return false;
    for (qsizetype n = visited; n < numberOfCells(); ++n)
        if (!visit(emptyValue(), context))
            return false;
    return true;
}

TSExpression* TSExprRangeReference::firstValue() const
{
    const Span s = span();
    if (s.valid() && sheet() && s.fromColumn <= s.toColumn && s.fromRow <= s.toRow)
        return valueAt(s.fromColumn, s.fromRow);
    return numberOfCells() > 0 ? emptyValue() : nullptr;
}

bool TSExprRangeReference::isEmpty() const
{
    const Span s = span();
    if (!s.valid() || !sheet())
        return true;
    for (int r = s.fromRow; r <= s.toRow; ++r) {
        const TSRow* row = sheet()->rowAtIndex(r);
        if (!row || !row->hasCells())
            continue;
        for (int c = s.fromColumn; c <= s.toColumn; ++c)
            if (!valueAt(c, r)->isEmpty())
                return false;
    }
    return true;
}

bool TSExprRangeReference::isError() const
{
    const TSExpression* first = firstValue();
    return first && first->isError();
}

TSExprError* TSExprRangeReference::error() const
{
    const TSExpression* first = firstValue();
    return first ? first->error() : nullptr;
}

bool TSExprRangeReference::isString() const
{
    const TSExpression* first = firstValue();
    return first && first->isString();
}

QString TSExprRangeReference::stringValueWithLocaleIdentifier(const QString& localeIdentifier) const
{
    const TSExpression* first = firstValue();
    return first ? first->stringValueWithLocaleIdentifier(localeIdentifier) : QString();
}

bool TSExprRangeReference::isNumber() const
{
    const TSExpression* first = firstValue();
    return first && first->isNumber();
}

double TSExprRangeReference::doubleValue() const
{
    const TSExpression* first = firstValue();
    return first ? first->doubleValue() : 0.0;
}

bool TSExprRangeReference::isTime() const
{
    // A time, and after the first time nothing but times and empty positions.
    bool sawTime = false;
    for (const Ref<TSExpression>& value : allExpressions()) {
        if (value->isEmpty())
            continue;
        if (value->isTime())
            sawTime = true;
        else if (sawTime)
            return false;
    }
    return sawTime;
}

bool TSExprRangeReference::isMatrix() const
{
    return span().valid();
}

_TSSize TSExprRangeReference::matrixSize() const
{
    const Span s = span();
    return {s.toColumn - s.fromColumn + 1, s.toRow - s.fromRow + 1};
}

Ref<TSExpression> TSExprRangeReference::expressionAtMatrixX(int x, int y) const
{
    const Span s = span();
    const TSSheet* sh = sheet();
    auto at = [sh](int column, int row) -> TSExpression* {
        TSCell* cell = sh ? sh->cellAtColumnIndex(column, row) : nullptr;
        return cell ? static_cast<TSExpression*>(cell) : emptyValue();
    };
    if (x < 0 && y >= 0) {
        auto list = makeRef<TSExprList>();
        for (int c = s.fromColumn; c <= s.toColumn; ++c)
            list->addExpression(at(c, s.fromRow + y));
        return list;
    }
    if (y < 0 && x >= 0) {
        auto list = makeRef<TSExprList>();
        for (int r = s.fromRow; r <= s.toRow; ++r)
            list->addExpression(at(s.fromColumn + x, r));
        return list;
    }
    return at(s.fromColumn + x, s.fromRow + y);
}

// --- Structure of the sheet

void TSExprRangeReference::didAddColumnToSheet(const QVariantMap& info)
{
    if (!m_observerColumnNotifications || !variantObject<TSColumn>(info.value(TSUserInfo::Column)))
        return;
    const int index = info.value(TSUserInfo::ColumnIndex).toInt();
    if (!m_fromColumn || !m_toColumn || index < m_fromColumn->index() || index > m_toColumn->index())
        return;
    // An inserted column widens the span; a column object made in an empty slot adds nothing.
    if (numberOfCells() != m_builtCount)
        buildAndSetNewReferences();
}

void TSExprRangeReference::didAddRowToSheet(int index, const QVariantMap& info)
{
    if (!m_observerRowNotifications)
        return;
    if (!m_fromRow || !m_toRow || index < m_fromRow->index() || index > m_toRow->index())
        return;
    // A row object made in an empty slot of the span (a fill going down) changes nothing.
    auto addedHasCells = [&info, index, this] {
        const int count = info.value(TSUserInfo::RowCount, 1).toInt();
        if (count == 1) {
            const TSRow* added = variantObject<TSRow>(info.value(TSUserInfo::Row));
            return added && added->hasCells();
        }
        for (int k = index; k < index + count; ++k)
            if (const TSRow* added = sheet()->rowAtIndex(k); added && added->hasCells())
                return true;
        return false;
    };
    if (numberOfCells() != m_builtCount || addedHasCells())
        buildAndSetNewReferences();
}

void TSExprRangeReference::willRemoveColumnFromSheet(const QVariantMap& info)
{
    if (!m_observerColumnNotifications || !variantObject<TSColumn>(info.value(TSUserInfo::Column)))
        return;
    if (!m_fromColumn || !m_toColumn)
        return;
    const int index = info.value(TSUserInfo::ColumnIndex).toInt();
    const int first = m_fromColumn->index();
    const int last = m_toColumn->index();
    if (index < first || index > last)
        return;
    Ref<TSExprRangeReference> self(this);
    bool registered = false;
    // The neighbour line is made before the corner's undo is registered, so that undo puts
    // the old corner back before it takes away a neighbour it had to make: a corner that
    // loses its line would otherwise break the range.
    if (index == first) {
        registerUndo([self] { self->buildAndSetNewReferences(); });
        registered = true;
        TSColumn* next = first < last ? sheet()->createColumnAtIndex(index + 1) : nullptr;
        registerUndo([self, old = m_fromColumn] { self->setFromColumn(old.get()); });
        setFromColumn(next);
    }
    if (index == last) {
        if (!registered)
            registerUndo([self] { self->buildAndSetNewReferences(); });
        TSColumn* previous = first < last ? sheet()->createColumnAtIndex(index - 1) : nullptr;
        registerUndo([self, old = m_toColumn] { self->setToColumn(old.get()); });
        setToColumn(previous);
    }
    buildAndSetNewReferences();
}

void TSExprRangeReference::willRemoveRowFromSheet(const QVariantMap& info)
{
    if (info.value(TSUserInfo::RowCount, 1).toInt() > 1) {
        willRemoveRowsFromSheet(info);
        return;
    }
    if (!m_observerRowNotifications || !m_fromRow || !m_toRow || !variantObject<TSRow>(info.value(TSUserInfo::Row)))
        return;
    const int index = info.value(TSUserInfo::RowIndex).toInt();
    const int first = m_fromRow->index();
    const int last = m_toRow->index();
    if (index < first || index > last)
        return;
    Ref<TSExprRangeReference> self(this);
    bool replaced = false;
    // As for columns: the neighbour row first, then the corner's undo.
    if (index == first) {
        registerUndo([self] { self->buildAndSetNewReferences(); });
        replaced = true;
        TSRow* next = first < last ? sheet()->createRowAtIndex(index + 1) : nullptr;
        registerUndo([self, old = m_fromRow] { self->setFromRow(old.get()); });
        setFromRow(next);
    }
    if (index == last) {
        if (!replaced)
            registerUndo([self] { self->buildAndSetNewReferences(); });
        replaced = true;
        TSRow* previous = first < last ? sheet()->createRowAtIndex(index - 1) : nullptr;
        registerUndo([self, old = m_toRow] { self->setToRow(old.get()); });
        setToRow(previous);
    }
    // A row strictly inside loses its cells one by one, and each removal reaches the range.
    if (replaced)
        buildAndSetNewReferences();
}

void TSExprRangeReference::willRemoveRowsFromSheet(const QVariantMap& info)
{
    if (!m_observerRowNotifications || !m_fromRow || !m_toRow)
        return;
    const int index = info.value(TSUserInfo::RowIndex).toInt();
    const int end = index + info.value(TSUserInfo::RowCount).toInt() - 1;
    const int first = m_fromRow->index();
    const int last = m_toRow->index();
    const bool firstGoes = index <= first && first <= end;
    const bool lastGoes = index <= last && last <= end;
    // What removing the rows one by one leaves: a corner in the block moves to the nearest
    // row of the span outside it, and a span inside the block is gone. Rows strictly inside
    // the span lose their cells one by one, and each removal reaches the range.
    if (!firstGoes && !lastGoes)
        return;
    Ref<TSExprRangeReference> self(this);
    registerUndo([self] { self->buildAndSetNewReferences(); });
    if (firstGoes) {
        TSRow* next = lastGoes ? nullptr : sheet()->createRowAtIndex(end + 1);
        registerUndo([self, old = m_fromRow] { self->setFromRow(old.get()); });
        setFromRow(next);
    }
    if (lastGoes) {
        TSRow* previous = firstGoes ? nullptr : sheet()->createRowAtIndex(index - 1);
        registerUndo([self, old = m_toRow] { self->setToRow(old.get()); });
        setToRow(previous);
    }
    buildAndSetNewReferences();
}

void TSExprRangeReference::didMoveColumnOnSheet(const QVariantMap& info)
{
    if (!m_observerColumnNotifications)
        return;
    const int from = info.value(TSUserInfo::ColumnIndex).toInt();
    const int to = info.value(TSUserInfo::ToColumnIndex).toInt();
    const int a = indexOf(m_fromColumn), b = indexOf(m_toColumn);
    // A line that moves in, out or within the span changes what the range lists.
    if ((a <= from && from <= b) || (a <= to && to <= b) || numberOfCells() != m_builtCount)
        buildAndSetNewReferences();
}

void TSExprRangeReference::didMoveRowOnSheet(const QVariantMap& info)
{
    if (!m_observerRowNotifications)
        return;
    const int from = info.value(TSUserInfo::RowIndex).toInt();
    const int to = info.value(TSUserInfo::ToRowIndex).toInt();
    const int a = indexOf(m_fromRow), b = indexOf(m_toRow);
    if ((a <= from && from <= b) || (a <= to && to <= b) || numberOfCells() != m_builtCount)
        buildAndSetNewReferences();
}

void TSExprRangeReference::observeValueForKey(ObservationKey key, Observable* object, ObservationPhase phase, void*)
{
    if ((key == ObservationKey::name_() || key == TSRow::unplacedKey()) && phase == ObservationPhase::Did)
        nameChanged(object);
}

void TSExprRangeReference::nameChanged(Observable* object)
{
    if (m_fromColumn && object == m_fromColumn.get() && m_fromColumn->index() < 0) {
        Ref<TSExprRangeReference> self(this);
        registerUndo([self] { self->buildAndSetNewReferences(); });
        registerUndo([self, old = m_toColumn] { self->setToColumn(old.get()); });
        registerUndo([self, old = m_fromColumn] { self->setFromColumn(old.get()); });
        setFromColumn(nullptr);
        setToColumn(nullptr);
        buildAndSetNewReferences();
        return;
    }
    if (m_fromRow && object == m_fromRow.get() && m_fromRow->index() < 0) {
        Ref<TSExprRangeReference> self(this);
        registerUndo([self] { self->buildAndSetNewReferences(); });
        registerUndo([self, old = m_toRow] { self->setToRow(old.get()); });
        registerUndo([self, old = m_fromRow] { self->setFromRow(old.get()); });
        setFromRow(nullptr);
        setToRow(nullptr);
        buildAndSetNewReferences();
        return;
    }
    bool secondCorner = false;
    if ((m_toColumn && object == m_toColumn.get()) || (m_toRow && object == m_toRow.get())) {
        secondCorner = true;
        // The sheet is renumbering its lines: the cells are read once it is done.
        if (numberOfCells() != m_builtCount) {
            if (m_indexSlot >= 0)
                sheet()->rangeIndex()->rebuildWhenSettled(this);
            else
                buildAndSetNewReferences();
        }
    }
    if (isSheetReference() && object == sheet()) {
        changeValueForKey(ObservationKey::description(), [] {});
        return;
    }
    if (secondCorner)
        changeValueForKey(ObservationKey::description(), [] {});
}

// --- Text

QString TSExprRangeReference::descriptionWithLocale(const QVariantMap& locale) const
{
    const bool spoken = isUniversalAccessLocale(locale);
    // Stored formulas read back what they wrote (see TSExprReference).
    const bool internal = isInternalLocale(locale);
    if (internal
        && (TSExprReference::isCornerBroken(m_fromColumn.get(), m_fromRow.get())
            || TSExprReference::isCornerBroken(m_toColumn.get(), m_toRow.get())
            || (isSheetReference() && (!sheet() || !sheet()->document()))))
        return QStringLiteral("#REF!");
    QString text = spoken ? QStringLiteral("range ") : QString();
    if (isSheetReference())
        text += TSExprReference::sheetDescription(sheet(), locale, spoken);
    text += TSExprReference::cornerDescription(m_fromColumn.get(), m_fromFixedColumn, m_fromRow.get(), m_fromFixedRow,
                                               false, spoken, !internal);
    text += spoken ? QStringLiteral(" till ") : QStringLiteral(":");
    text += TSExprReference::cornerDescription(m_toColumn.get(), m_toFixedColumn, m_toRow.get(), m_toFixedRow, false,
                                               spoken, !internal);
    return text;
}

QStringList TSExprRangeReference::archiveClassChain() const
{
    return QStringList{QStringLiteral("TSExprRangeReference")} + TSExpression::archiveClassChain();
}
