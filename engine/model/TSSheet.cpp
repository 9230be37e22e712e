#include "TSSheet.h"

#include "TSExpressionArchiver.h"
#include "TSFormulaGroups.h"
#include "TSExpressionUnarchiver.h"
#include "TSStringAndValue.h"

#include "Exception.h"
#include "NotificationCenter.h"
#include "ObjectVariant.h"
#include "PrintInfo.h"
#include "TSCell.h"
#include "TSChangeController.h"
#include "TSColumn.h"
#include "TSDocument.h"
#include "TSGraphicObject.h"
#include "TSLine.h"
#include "TSRange.h"
#include "TSExprError.h"
#include "TSExprNumber.h"
#include "TSExprString.h"
#include "TSExpressionArchiver.h"
#include "TSExpressionUnarchiver.h"
#include "TSMergedCell.h"
#include "TSNotifications.h"
#include "TSPrintPass.h"
#include "TSRangeIndex.h"
#include "TSRow.h"
#include "TSSheetMergedLines.h"
#include "TSStyle.h"
#include "TSStyleManager.h"
#include "TSTextFormatter.h"
#include "UndoManager.h"
#include "PlenarLog.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>

namespace {

template <typename T>
T* slotAt(const QList<Ref<T>>& array, int index)
{
    return index >= 0 && index < array.size() ? array[index].get() : nullptr;
}

} // namespace

TSSheet::TSSheet(const QString& name)
{
    setName(name);
    setMaxColumns(25);
    setMaxRows(255);
    m_defRow = makeRef<TSRow>(15.0f);
    m_defColumn = makeRef<TSColumn>(TSColumn::DefaultWidth);
    m_defaultStyle = TSStyle::defaultStyle();
    initPrintSettings();
}

TSSheet::~TSSheet()
{
    observeGraphics(false);
    if (m_undoManager && !m_undoManagerLifetime.expired())
        m_undoManager->removeAllActions(this);
}

// --- Creation, name and identity

void TSSheet::setName(const QString& name)
{
    setStoredName(name.isNull() ? QString() : name.trimmed());
}

void TSSheet::setStoredName(const QString& name)
{
    changeValueForKey(ObservationKey::name_(), [&] { m_name = name; });
    if (m_document)
        NotificationCenter::defaultCenter().post(TSNotification::SheetName, nullptr);
}

bool TSSheet::nameNeedsQuotes(const QString& name)
{
    // A plain name is one word of letters, digits and underscores that begins with a letter
    // or an underscore; anything else would read as more than a name in a formula.
    if (name.isEmpty() || !(name.front().isLetter() || name.front() == u'_'))
        return true;
    for (QChar c : name)
        if (!(c.isLetterOrNumber() || c == u'_'))
            return true;
    // Names that read as a cell (S2, AB12, R1C1) or as a truth value are quoted too.
    qsizetype letters = 0;
    while (letters < name.size() && letters < 4 && name[letters].isLetter() && name[letters].unicode() < 128)
        ++letters;
    if (letters >= 1 && letters <= 3 && letters < name.size() && name[letters].isDigit())
        return true;
    return name.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0;
}

QString TSSheet::descriptionWithLocale(const QVariantMap&) const
{
    if (!nameNeedsQuotes(m_name))
        return m_name;
    // An apostrophe in the name is written twice, as formulas read it.
    QString quoted = m_name;
    quoted.replace(u'\'', QLatin1String("''"));
    return u'\'' + quoted + u'\'';
}

int TSSheet::index() const
{
    return m_document ? m_document->indexOfSheet(this) : NSNotFound;
}

void TSSheet::setDocument(TSDocument* document)
{
    if (document == m_document.get())
        return;
    if (!document) {
        setPrintRange(nullptr);
        removeAllCells();
    }
    if (m_document) {
        Ref<TSDocument> old = m_document;
        registerUndo([this, old] { setDocument(old.get()); });
    }
    m_document = document;
    if (m_document) {
        if (TSStyleManager* manager = m_document->styleManager())
            setDefaultStyle(manager->defaultStyle());
        changeValueForKey(ObservationKey::name_(), [] {});
    }
}

UndoManager* TSSheet::undoManager()
{
    if (m_undoManager && m_undoManagerLifetime.expired())
        m_undoManager = nullptr;
    if (!m_undoManager && m_document)
        setUndoManager(m_document->undoManager());
    return m_undoManager;
}

void TSSheet::setUndoManager(UndoManager* manager)
{
    m_undoManager = manager;
    m_undoManagerLifetime = manager ? manager->lifetime() : std::weak_ptr<const void>();
}

bool TSSheet::isLoading() const
{
    return m_document && m_document->isLoading();
}

void TSSheet::registerUndo(std::function<void()> action)
{
    if (UndoManager* um = undoManager())
        um->registerUndo(this, std::move(action));
}

void TSSheet::postSheetChanged(const QString& changed, QVariantMap userInfo) const
{
    TSPrintStamp::changed();
    if (!hasSheetChangedObservers())
        return;
    userInfo.insert(TSUserInfo::Changed, changed);
    NotificationCenter::defaultCenter().post(TSNotification::SheetChanged, this, userInfo);
}

// --- Flags

void TSSheet::setShowGrid(bool show)
{
    if (show == m_showGrid)
        return;
    m_showGrid = show;
    postSheetChanged(QStringLiteral("showGrid"));
}

void TSSheet::setShowPageBreaks(bool show)
{
    if (show == m_showPageBreaks)
        return;
    m_showPageBreaks = show;
    postSheetChanged(QStringLiteral("showPageBreaks"));
}

void TSSheet::setLocked(bool locked)
{
    if (locked == m_locked)
        return;
    const bool old = m_locked;
    registerUndo([this, old] { setLocked(old); });
    m_locked = locked;
    postSheetChanged(QStringLiteral("locked"));
}

void TSSheet::setDynamicSize(bool dynamic)
{
    if (dynamic == m_dynamicSize)
        return;
    const bool old = m_dynamicSize;
    registerUndo([this, old] { setDynamicSize(old); });
    m_dynamicSize = dynamic;
}

void TSSheet::setPrintGridLine(TSLine* line)
{
    if (line == m_printGridLine.get())
        return;
    UndoManager* um = undoManager();
    if (um && um->isUndoRegistrationEnabled()) {
        Ref<TSLine> old = m_printGridLine;
        registerUndo([this, old] { setPrintGridLine(old.get()); });
    }
    m_printGridLine = line;
    // The grid line shows only where repeated ranges are printed.
    if (m_repeatColumnHeader || m_repeatRowHeader)
        postSheetChanged(QStringLiteral("printGrid"));
}

// --- Reading rows and columns

TSRow* TSSheet::rowAtIndex(int index) const
{
    return slotAt(m_rows, index);
}

TSColumn* TSSheet::columnAtIndex(int index) const
{
    return slotAt(m_columns, index);
}

// A range reaching past the sheet (up to the not-found index) stops at the sheet's last
// line: a line beyond it is no line, and the loop would otherwise never end.
QList<Ref<TSRow>> TSSheet::rowsFromRowIndex(int from, int to) const
{
    QList<Ref<TSRow>> result;
    const int last = int(std::min<qint64>(to, std::max<qint64>(m_maxRows, m_rows.size() - 1)));
    for (int i = from; i <= last; ++i) {
        TSRow* r = rowAtIndex(i);
        result.append(r ? r : m_defRow.get());
    }
    return result;
}

QList<Ref<TSColumn>> TSSheet::columnsFromColumnIndex(int from, int to) const
{
    QList<Ref<TSColumn>> result;
    const int last = int(std::min<qint64>(to, std::max<qint64>(m_maxColumns, m_columns.size() - 1)));
    for (int i = from; i <= last; ++i) {
        TSColumn* c = columnAtIndex(i);
        result.append(c ? c : m_defColumn.get());
    }
    return result;
}

TSColumn* TSSheet::columnWithId(std::int64_t hashId) const
{
    for (const Ref<TSColumn>& c : m_columns)
        if (c && c->hashId() == hashId)
            return c.get();
    return nullptr;
}

void TSSheet::setDefaultRow(TSRow* row)
{
    m_defRow = row;
}

void TSSheet::setDefaultColumn(TSColumn* column)
{
    m_defColumn = column;
}

// --- Limits

void TSSheet::setMaxRows(int limit)
{
    if (limit == m_maxRows)
        return;
    const int old = m_maxRows;
    if (!m_dynamicSize)
        while (m_rows.size() > qsizetype(limit) + 1)
            removeRowAtIndex(int(m_rows.size()) - 1);
    // Registered after the trimming so that undo raises the limit before the slots return.
    registerUndo([this, old] { setMaxRows(old); });
    m_maxRows = limit;
    postSheetChanged(QStringLiteral("maxRows"));
}

void TSSheet::setMaxColumns(int limit)
{
    if (limit == m_maxColumns)
        return;
    const int old = m_maxColumns;
    if (!m_dynamicSize)
        while (m_columns.size() > qsizetype(limit) + 1)
            removeColumnAtIndex(int(m_columns.size()) - 1);
    // Registered after the trimming so that undo raises the limit before the slots return.
    registerUndo([this, old] { setMaxColumns(old); });
    m_maxColumns = limit;
    postSheetChanged(QStringLiteral("maxColumns"));
}

void TSSheet::setMaximumRows(int count)
{
    if (count >= 1)
        setMaxRows(count - 1);
}

void TSSheet::setMaximumColumns(int count)
{
    if (count >= 1)
        setMaxColumns(count - 1);
}

void TSSheet::setColumns(int columnCount, int rowCount)
{
    m_maxColumns = columnCount - 1;
    m_maxRows = rowCount - 1;
}

// --- Index checks

void TSSheet::checkColumnIndex(int index, const char* operation) const
{
    if (index < -1 || index > m_maxColumns)
        throw Exception(Exception::InvalidArgument,
                        QStringLiteral("TSSheet %1 - Invalid columnIndex:%2").arg(QLatin1String(operation)).arg(index));
}

void TSSheet::checkRowIndex(int index, const char* operation) const
{
    if (index < -1 || index > m_maxRows)
        throw Exception(Exception::InvalidArgument,
                        QStringLiteral("TSSheet %1 - Invalid rowIndex:%2").arg(QLatin1String(operation)).arg(index));
}

// --- Creating rows and columns

TSRow* TSSheet::createRowAtIndex(int index)
{
    checkRowIndex(index, "createRowAtIndex:");
    if (index == -1)
        return nullptr;
    if (TSRow* existing = rowAtIndex(index))
        return existing;
    if (index >= m_rows.size()) {
        // One undo action for all appended slots, however many: it restores the old length.
        const int oldLength = int(m_rows.size());
        m_rows.resize(qsizetype(index) + 1);
        registerUndo([this, oldLength] { truncateRowSlots(oldLength); });
    }
    auto row = makeRef<TSRow>(m_defRow.get());
    // A default that hides or breaks every row hands its flags and its real height on.
    if (m_defRow->isHidden() || m_defRow->isPageBreak()) {
        row->setHeight(m_defRow->realHeight());
        row->setHidden(m_defRow->isHidden());
        row->setPageBreak(m_defRow->isPageBreak());
    }
    replaceRowAtIndex(index, row.get());
    return row.get();
}

TSColumn* TSSheet::createColumnAtIndex(int index)
{
    checkColumnIndex(index, "createColumnAtIndex:");
    if (index == -1)
        return nullptr;
    if (TSColumn* existing = columnAtIndex(index))
        return existing;
    if (index >= m_columns.size()) {
        const int oldLength = int(m_columns.size());
        m_columns.resize(qsizetype(index) + 1);
        registerUndo([this, oldLength] { truncateColumnSlots(oldLength); });
    }
    auto column = makeRef<TSColumn>(m_defColumn.get());
    if (m_defColumn->isHidden() || m_defColumn->isPageBreak()) {
        column->setWidth(m_defColumn->realWidth());
        column->setHidden(m_defColumn->isHidden());
        column->setPageBreak(m_defColumn->isPageBreak());
    }
    replaceColumnAtIndex(index, column.get());
    return column.get();
}

// Drops trailing slots back to `length`. Empty trailing slots hold nothing and shift
// nothing, so they go at once; a slot that holds an object goes the ordinary way.
void TSSheet::truncateRowSlots(int length)
{
    if (m_rows.size() <= length)
        return;
    while (m_rows.size() > length && m_rows.last())
        removeRowAtIndex(int(m_rows.size()) - 1);
    const int current = int(m_rows.size());
    if (current <= length)
        return;
    bool allEmpty = true;
    for (int i = length; i < current && allEmpty; ++i)
        allEmpty = !m_rows[i];
    if (!allEmpty) {
        while (m_rows.size() > length)
            removeRowAtIndex(int(m_rows.size()) - 1);
        return;
    }
    m_rows.resize(length);
    registerUndo([this, current] {
        const int before = int(m_rows.size());
        if (current > before) {
            m_rows.resize(current);
            registerUndo([this, before] { truncateRowSlots(before); });
        }
    });
    postSheetChanged(QStringLiteral("maxRows"));
}

void TSSheet::truncateColumnSlots(int length)
{
    if (m_columns.size() <= length)
        return;
    while (m_columns.size() > length && m_columns.last())
        removeColumnAtIndex(int(m_columns.size()) - 1);
    const int current = int(m_columns.size());
    if (current <= length)
        return;
    bool allEmpty = true;
    for (int i = length; i < current && allEmpty; ++i)
        allEmpty = !m_columns[i];
    if (!allEmpty) {
        while (m_columns.size() > length)
            removeColumnAtIndex(int(m_columns.size()) - 1);
        return;
    }
    m_columns.resize(length);
    registerUndo([this, current] {
        const int before = int(m_columns.size());
        if (current > before) {
            m_columns.resize(current);
            registerUndo([this, before] { truncateColumnSlots(before); });
        }
    });
    postSheetChanged(QStringLiteral("maxColumns"));
}

void TSSheet::replaceRowAtIndex(int index, TSRow* row)
{
    Ref<TSRow> old = m_rows[index];
    // A row put where none was moves nothing a shared formula reads: a reader filling the
    // sheet row by row keeps its groups.
    if (old)
        dissolveFormulaGroups();
    Ref<TSRow> keep(row);
    registerUndo([this, index, old] { replaceRowAtIndex(index, old.get()); });
    if (row) {
        row->setSheet(this);
        row->setIndex(index);
    }
    m_rows[index] = keep;
    if (old && old != keep) {
        removeCellsAtRow(old.get());
        old->setIndex(-1);
        old->setSheet(nullptr);
    }
    if (!isLoading() && m_didAddRowInterest.hasObservers(TSNotification::DidAddRow, this)) {
        QVariantMap info{{TSUserInfo::RowIndex, index}};
        if (row)
            info.insert(TSUserInfo::Row, objectVariant(row));
        NotificationCenter::defaultCenter().post(TSNotification::DidAddRow, this, info);
    }
}

void TSSheet::replaceColumnAtIndex(int index, TSColumn* column)
{
    Ref<TSColumn> old = m_columns[index];
    if (old)
        dissolveFormulaGroups();
    Ref<TSColumn> keep(column);
    registerUndo([this, index, old] { replaceColumnAtIndex(index, old.get()); });
    if (column)
        column->setIndex(index);
    m_columns[index] = keep;
    if (old && old != keep)
        old->setIndex(-1);
    if (!m_didAddColumnInterest.hasObservers(TSNotification::DidAddColumn, this))
        return;
    QVariantMap info{{TSUserInfo::ColumnIndex, index}};
    if (column)
        info.insert(TSUserInfo::Column, objectVariant(column));
    NotificationCenter::defaultCenter().post(TSNotification::DidAddColumn, this, info);
}

// --- Inserting, removing and moving

namespace {

// Renumbering lines changes what position-reading formulas (ROW, COLUMN, ranges) answer; the
// cells they tell join one transaction, fired once when the outermost line operation ends,
// so that every dependant is evaluated once however many lines moved.
class LineTransaction {
public:
    LineTransaction()
    {
        if (TSChangeController::openTransaction())
            return;
        m_controller = makeRef<TSChangeController>();
        m_controller->beginWithObject(nullptr);
        m_controller->setCheckCircular(false);
        m_scope = std::make_unique<TSChangeController::OpenTransaction>(m_controller.get());
    }
    void finish()
    {
        if (!m_controller)
            return;
        m_scope.reset();
        Ref<TSChangeController> controller = std::move(m_controller);
        controller->fireChanges();
    }
    // Null when an outer operation owns the transaction.
    TSChangeController* owned() const { return m_controller.get(); }

private:
    Ref<TSChangeController> m_controller;
    std::unique_ptr<TSChangeController::OpenTransaction> m_scope;
};

} // namespace

TSRow* TSSheet::insertRowAtIndex(int index)
{
    if (m_dynamicSize)
        setMaxRows(m_maxRows + 1);
    if (index < m_rows.size()) {
        insertRow(nullptr, index);
        return nullptr;
    }
    return createRowAtIndex(index);
}

TSColumn* TSSheet::insertColumnAtIndex(int index)
{
    if (m_dynamicSize)
        setMaxColumns(m_maxColumns + 1);
    if (index < m_columns.size()) {
        insertColumn(nullptr, index);
        return nullptr;
    }
    return createColumnAtIndex(index);
}

void TSSheet::insertRow(TSRow* row, int index)
{
    dissolveFormulaGroups();
    Ref<TSRow> keep(row);
    LineTransaction transaction;
    if (!m_dynamicSize) {
        // A full array gives up its last row to make room.
        while (m_rows.size() > m_maxRows) {
            const int last = int(m_rows.size()) - 1;
            registerUndo([this, last] { recalculateRow(last); });
            removeRowAtIndex(last);
        }
    }
    if (index > m_rows.size())
        m_rows.resize(index);
    m_rows.insert(index, keep);
    for (int i = index + 1; i < m_rows.size(); ++i)
        if (m_rows[i])
            m_rows[i]->setIndex(i);
    if (row) {
        row->setSheet(this);
        row->setIndex(index);
    }
    registerUndo([this, index] { removeRowAtIndex(index); });
    TSSheetMergedLines::extendIntoRow(this, index);
    QVariantMap info{{TSUserInfo::RowIndex, index}};
    if (row)
        info.insert(TSUserInfo::Row, objectVariant(row));
    NotificationCenter::defaultCenter().post(TSNotification::DidAddRow, this, info);
    postSheetChanged(QStringLiteral("maxRows"), info);
    transaction.finish();
}

void TSSheet::insertRowsAtIndex(int index, int count)
{
    dissolveFormulaGroups();
    index = std::max(index, 0);
    // A sheet of fixed size takes no more rows than it has places from the index on.
    if (!m_dynamicSize)
        count = int(std::min<qint64>(count, qint64(m_maxRows) + 1 - index));
    if (count <= 0)
        return;
    // One row, or rows past the last: nothing below them moves. Rows pushed off the end of a
    // fixed sheet go one at a time, each after its shift, as their ranges expect.
    const auto pushesOff = [this, count] {
        if (m_dynamicSize)
            return false;
        for (qsizetype r = std::max<qsizetype>(qsizetype(m_maxRows) + 1 - count, 0); r < m_rows.size(); ++r)
            if (m_rows[r])
                return true;
        return false;
    };
    if (count == 1 || index >= m_rows.size() || pushesOff()) {
        for (int k = 0; k < count; ++k)
            insertRowAtIndex(index + k);
        return;
    }
    if (m_dynamicSize)
        setMaxRows(m_maxRows + count);
    insertRows(QList<Ref<TSRow>>(count), index);
}

void TSSheet::insertRows(const QList<Ref<TSRow>>& rows, int index)
{
    dissolveFormulaGroups();
    const int count = int(rows.size());
    LineTransaction transaction;
    if (!m_dynamicSize) {
        // A full array gives up its last rows to make room.
        while (m_rows.size() + count - 1 > m_maxRows && !m_rows.isEmpty()) {
            const int last = int(m_rows.size()) - 1;
            registerUndo([this, last] { recalculateRow(last); });
            removeRowAtIndex(last);
        }
    }
    if (index > m_rows.size())
        m_rows.resize(index);
    m_rows.insert(index, count, Ref<TSRow>());
    for (int i = index + count; i < m_rows.size(); ++i)
        if (m_rows[i])
            m_rows[i]->setIndex(i);
    for (int k = 0; k < count; ++k) {
        m_rows[index + k] = rows[k];
        if (TSRow* row = rows[k].get()) {
            row->setSheet(this);
            row->setIndex(index + k);
        }
    }
    registerUndo([this, index, count] { removeRowsAtIndex(index, count); });
    TSSheetMergedLines::extendIntoRows(this, index, count);
    QVariantMap info{{TSUserInfo::RowIndex, index}, {TSUserInfo::RowCount, count}};
    if (count == 1 && rows[0])
        info.insert(TSUserInfo::Row, objectVariant(rows[0].get()));
    NotificationCenter::defaultCenter().post(TSNotification::DidAddRow, this, info);
    postSheetChanged(QStringLiteral("maxRows"), info);
    transaction.finish();
}

bool TSSheet::holdsMergedBlock(int index, int end) const
{
    for (int r = index; r < end; ++r) {
        const TSRow* row = m_rows[r].get();
        if (!row || !row->hasCells())
            continue;
        for (auto it = row->cells().begin(); it != row->cells().end(); ++it)
            if (const TSCell* cell = it.entry().cell(); cell && cell->isMergedCell())
                return true;
    }
    return false;
}

void TSSheet::removeRowsAtIndex(int index, int count)
{
    dissolveFormulaGroups();
    if (index < 0) {
        count += index;
        index = 0;
    }
    if (count <= 0)
        return;
    const int end = int(std::min<qint64>(qint64(index) + count, m_rows.size()));
    // Merged blocks move their corners row by row, each to its neighbour inside the block.
    if (count == 1 || end - index < 2 || holdsMergedBlock(index, end)) {
        for (int r = index + count - 1; r >= index; --r)
            removeRowAtIndex(r);
        return;
    }
    UndoManager* um = undoManager();
    LineTransaction transaction;
    const bool undoable = um && um->isUndoRegistrationEnabled();
    auto removed = std::make_shared<RemovedRows>(m_rows.mid(index, end - index), index);
    // Undo runs this last: what the removal registers from here on runs inside its transaction.
    if (undoable)
        registerUndo([this, removed] { putBackFormulas(*removed); });
    const QVariantMap info{{TSUserInfo::RowIndex, index}, {TSUserInfo::RowCount, end - index}};
    NotificationCenter::defaultCenter().post(TSNotification::WillRemoveRow, this, info);
    // What read the removed cells is evaluated once, when the block has gone, rather than
    // after each cell while its neighbours are half removed.
    takeCellsOfRows(index, end, transaction.owned() != nullptr, undoable ? removed.get() : nullptr);
    for (int r = end - 1; r >= index; --r) {
        if (TSRow* row = m_rows[r].get()) {
            row->setIndex(-1);
            row->setSheet(nullptr);
        }
    }
    m_rows.remove(index, end - index);
    for (int i = index; i < m_rows.size(); ++i)
        if (m_rows[i])
            m_rows[i]->setIndex(i);
    if (undoable)
        registerUndo([this, removed] { putBackRows(*removed); });
    postSheetChanged(QStringLiteral("maxRows"), info);
    if (m_dynamicSize && !(um && um->isUndoing()))
        setMaxRows(m_maxRows - count);
    transaction.finish();
}

struct TSSheet::RemovedRows {
    RemovedRows(QList<Ref<TSRow>> r, int i) : rows(std::move(r)), index(i) {}
    struct Cell {
        Ref<TSCell> cell;
        Ref<TSExpression> expression;
        int column;
        int row;
    };
    QList<Ref<TSRow>> rows;
    int index;
    std::vector<Cell> cells;
    // Open from putting back the rows until the formulas read again.
    std::optional<LineTransaction> putBack;
};

void TSSheet::takeCellsOfRows(int index, int end, bool deferred, RemovedRows* removed)
{
    dissolveFormulaGroups();
    std::vector<RemovedRows::Cell> local;
    std::vector<RemovedRows::Cell>& cells = removed ? removed->cells : local;
    const QList<Ref<TSColumn>> columns = m_columns;
    for (int r = end - 1; r >= index; --r) {
        TSRow* row = m_rows[r].get();
        if (!row || !row->hasCells())
            continue;
        for (const Ref<TSColumn>& column : columns)
            if (TSCell* cell = column ? row->cellAtColumn(column.get()) : nullptr)
                cells.push_back({cell, cell->expression(), column->index(), r});
    }
    // No formula of the block is told of its neighbours going, and each keeps what it shows.
    for (const RemovedRows::Cell& c : cells) {
        if (!c.expression)
            continue;
        // Inside an outer transaction the cell stops reading as a single removal has it.
        if (deferred)
            c.cell->suspendExpression();
        else
            c.cell->setExpression(nullptr, false);
    }
    for (const RemovedRows::Cell& c : cells)
        m_rows[c.row]->removeCellAtColumn(columns[c.column].get());
}

void TSSheet::putBackRows(RemovedRows& removed)
{
    removed.putBack.emplace();
    // What read a cycle among the cells is evaluated from what the cycle's cells still show.
    if (TSChangeController* own = removed.putBack->owned())
        own->setEvaluatePastCycles(true);
    // Redo removes the rows with their cells again.
    insertRows(removed.rows, removed.index);
    for (auto it = removed.cells.rbegin(); it != removed.cells.rend(); ++it) {
        TSRow* row = createRowAtIndex(it->row);
        TSColumn* column = createColumnAtIndex(it->column);
        if (!row || !column)
            continue;
        row->setCell(it->cell.get(), column);
        if (hasSheetChangedObservers())
            postSheetChanged(QStringLiteral("insertCell"), {{TSUserInfo::Column, objectVariant(column)},
                                                            {TSUserInfo::Row, objectVariant(row)},
                                                            {TSUserInfo::Cell, objectVariant(it->cell.get())}});
    }
}

void TSSheet::putBackFormulas(RemovedRows& removed)
{
    if (!removed.putBack)
        return;
    for (auto it = removed.cells.rbegin(); it != removed.cells.rend(); ++it)
        if (it->expression)
            it->cell->setExpressionWithController(it->expression.get(), nullptr);
    // What was told of the rows, cells and references coming back heard of them before the
    // formulas read again: everything announces once more, in the order they now read.
    if (TSChangeController* open = TSChangeController::openTransaction()) {
        for (auto it = removed.cells.rbegin(); it != removed.cells.rend(); ++it)
            if (it->expression)
                open->addChangedCell(it->cell.get());
        open->announceCollectedAgain();
    }
    std::optional<LineTransaction> transaction = std::move(removed.putBack);
    removed.putBack.reset();
    transaction->finish();
}

void TSSheet::insertColumn(TSColumn* column, int index)
{
    dissolveFormulaGroups();
    Ref<TSColumn> keep(column);
    LineTransaction transaction;
    if (!m_dynamicSize)
        while (m_columns.size() > m_maxColumns)
            removeColumnAtIndex(int(m_columns.size()) - 1);
    if (index > m_columns.size())
        m_columns.resize(index);
    m_columns.insert(index, keep);
    for (int i = index + 1; i < m_columns.size(); ++i)
        if (m_columns[i])
            m_columns[i]->setIndex(i);
    if (column)
        column->setIndex(index);
    registerUndo([this, index] { removeColumnAtIndex(index); });
    TSSheetMergedLines::extendIntoColumn(this, index);
    QVariantMap info{{TSUserInfo::ColumnIndex, index}};
    if (column)
        info.insert(TSUserInfo::Column, objectVariant(column));
    NotificationCenter::defaultCenter().post(TSNotification::DidAddColumn, this, info);
    postSheetChanged(QStringLiteral("maxColumns"), info);
    transaction.finish();
}

void TSSheet::removeRowAtIndex(int index)
{
    dissolveFormulaGroups();
    UndoManager* um = undoManager();
    LineTransaction transaction;
    if (index >= 0 && index < m_rows.size()) {
        Ref<TSRow> row = m_rows[index];
        QVariantMap info{{TSUserInfo::RowIndex, index}};
        if (row)
            info.insert(TSUserInfo::Row, objectVariant(row.get()));
        NotificationCenter::defaultCenter().post(TSNotification::WillRemoveRow, this, info);
        TSSheetMergedLines::Release release;
        if (row) {
            release = TSSheetMergedLines::releaseFromRow(this, index);
            removeCellsAtRow(row.get());
            row->setIndex(-1);
            row->setSheet(nullptr);
        }
        m_rows.removeAt(index);
        for (int i = index; i < m_rows.size(); ++i)
            if (m_rows[i])
                m_rows[i]->setIndex(i);
        // Formulas that read a block of this row alone see it gone.
        for (const Ref<TSMergedCell>& block : release.gone)
            block->relayChange();
        registerUndo([this, row, index] { insertRow(row.get(), index); });
        postSheetChanged(QStringLiteral("maxRows"), info);
    }
    if (m_dynamicSize && !(um && um->isUndoing()))
        setMaxRows(m_maxRows - 1);
    transaction.finish();
}

void TSSheet::removeColumnAtIndex(int index)
{
    dissolveFormulaGroups();
    UndoManager* um = undoManager();
    LineTransaction transaction;
    if (index >= 0 && index < m_columns.size()) {
        Ref<TSColumn> column = m_columns[index];
        QVariantMap info{{TSUserInfo::ColumnIndex, index}};
        if (column)
            info.insert(TSUserInfo::Column, objectVariant(column.get()));
        NotificationCenter::defaultCenter().post(TSNotification::WillRemoveColumn, this, info);
        const TSSheetMergedLines::Release release = TSSheetMergedLines::releaseFromColumn(this, index);
        m_columns.removeAt(index);
        for (int i = index; i < m_columns.size(); ++i)
            if (m_columns[i])
                m_columns[i]->setIndex(i);
        if (column) {
            const bool undoable = um && um->isUndoRegistrationEnabled();
            if (undoable)
                registerUndo([this, column] { recalculateColumn(column.get()); });
            column->setIndex(-1);
            for (const Ref<TSRow>& row : std::as_const(m_rows)) {
                if (!row || !row->hasCells())
                    continue;
                Ref<TSCell> cell(row->cellAtColumn(column.get()));
                if (!cell)
                    continue;
                if (undoable) {
                    Ref<TSRow> r = row;
                    um->registerUndo(row.get(), [r, cell, column] { r->setCell(cell.get(), column.get()); });
                } else if (std::find(release.kept.begin(), release.kept.end(), cell) == release.kept.end()) {
                    // Nothing will bring the cell back: its formula stops reading.
                    cell->setExpression(nullptr, false);
                }
                row->removeCellAtColumn(column.get());
            }
            for (const Ref<TSMergedCell>& block : release.gone)
                block->relayChange();
        }
        registerUndo([this, column, index] { insertColumn(column.get(), index); });
        postSheetChanged(QStringLiteral("maxColumns"), info);
    }
    if (m_dynamicSize && !(um && um->isUndoing()))
        setMaxColumns(m_maxColumns - 1);
    transaction.finish();
}

void TSSheet::moveRowFromIndex(int from, int to)
{
    dissolveFormulaGroups();
    const int size = int(m_rows.size());
    if (from == to || (from >= size && to >= size))
        return;
    LineTransaction transaction;
    registerUndo([this, from, to] { moveRowFromIndex(to, from); });
    Ref<TSRow> row = rowAtIndex(from);
    QVariantMap info;
    if (row) {
        info = {{TSUserInfo::Row, objectVariant(row.get())}, {TSUserInfo::RowIndex, from}};
        NotificationCenter::defaultCenter().post(TSNotification::WillRemoveRow, this, info);
    }
    if (from < m_rows.size())
        m_rows.removeAt(from);
    if (m_rows.size() < to)
        m_rows.resize(to);
    m_rows.insert(to, row);
    for (int i = std::min(from, to); i <= std::max(from, to) && i < m_rows.size(); ++i)
        if (m_rows[i])
            m_rows[i]->setIndex(i);
    if (row) {
        info.insert(TSUserInfo::ToRowIndex, to);
        NotificationCenter::defaultCenter().post(TSNotification::DidMoveRow, this, info);
    }
    info.insert(TSUserInfo::RowIndex, to);
    postSheetChanged(QStringLiteral("maxRows"), info);
    transaction.finish();
}

void TSSheet::moveColumnFromIndex(int from, int to)
{
    dissolveFormulaGroups();
    const int size = int(m_columns.size());
    if (from == to || (from >= size && to >= size))
        return;
    LineTransaction transaction;
    registerUndo([this, from, to] { moveColumnFromIndex(to, from); });
    Ref<TSColumn> column = columnAtIndex(from);
    QVariantMap info;
    if (column) {
        info = {{TSUserInfo::Column, objectVariant(column.get())}, {TSUserInfo::ColumnIndex, from}};
        NotificationCenter::defaultCenter().post(TSNotification::WillRemoveColumn, this, info);
    }
    if (from < m_columns.size())
        m_columns.removeAt(from);
    if (m_columns.size() < to)
        m_columns.resize(to);
    m_columns.insert(to, column);
    for (int i = std::min(from, to); i <= std::max(from, to) && i < m_columns.size(); ++i)
        if (m_columns[i])
            m_columns[i]->setIndex(i);
    if (column) {
        info.insert(TSUserInfo::ToColumnIndex, to);
        NotificationCenter::defaultCenter().post(TSNotification::DidMoveColumn, this, info);
    }
    info.insert(TSUserInfo::ColumnIndex, to);
    postSheetChanged(QStringLiteral("maxColumns"), info);
    transaction.finish();
}

// --- Names and attributes

QString TSSheet::rowNameAtIndex(int index) const
{
    checkRowIndex(index, "rowNameAtIndex:");
    TSRow* row = rowAtIndex(index);
    return row ? row->name() : QString();
}

QString TSSheet::columnNameAtIndex(int index) const
{
    checkColumnIndex(index, "columnNameAtIndex:");
    TSColumn* column = columnAtIndex(index);
    return column ? column->name() : QString();
}

void TSSheet::setRowName(const QString& name, int rowIndex)
{
    checkRowIndex(rowIndex, "setRowName: forRowIndex:");
    TSRow* row = rowAtIndex(rowIndex);
    if (!row) {
        if (name == TSRow::stringForIndex(rowIndex))
            return;
        row = createRowAtIndex(rowIndex);
        if (!row)
            return;
    }
    const QString old = row->name();
    registerUndo([this, old, rowIndex] { setRowName(old, rowIndex); });
    row->setName(name);
    NotificationCenter::defaultCenter().post(TSNotification::NameChanged, this, {{TSUserInfo::Row, objectVariant(row)}});
}

void TSSheet::setColumnName(const QString& name, int columnIndex)
{
    checkColumnIndex(columnIndex, "setColumnName: forColumnIndex:");
    TSColumn* column = columnAtIndex(columnIndex);
    if (!column) {
        if (name == TSColumn::stringForIndex(columnIndex))
            return;
        column = createColumnAtIndex(columnIndex);
        if (!column)
            return;
    }
    const QString old = column->name();
    registerUndo([this, old, columnIndex] { setColumnName(old, columnIndex); });
    column->setName(name);
    postSheetChanged(QStringLiteral("columnname"), {{TSUserInfo::Column, objectVariant(column)}});
}

void TSSheet::setRowAttributes(TSRow* attributes, int index)
{
    Ref<TSRow> keepAttributes(attributes);
    TSRow* row = attributes == m_defRow.get() ? rowAtIndex(index) : createRowAtIndex(index);
    if (!row)
        return;
    auto copy = makeRef<TSRow>(row);
    copy->copyAttributesFromRow(row);
    registerUndo([this, copy, index] { setRowAttributes(copy.get(), index); });
    row->copyAttributesFromRow(attributes);
    postSheetChanged(QStringLiteral("rowHeight"), {{TSUserInfo::Row, objectVariant(row)}});
}

void TSSheet::setColumnAttributes(TSColumn* attributes, int index)
{
    Ref<TSColumn> keepAttributes(attributes);
    TSColumn* column = attributes == m_defColumn.get() ? columnAtIndex(index) : createColumnAtIndex(index);
    if (!column)
        return;
    UndoManager* um = undoManager();
    if (um && um->isUndoRegistrationEnabled()) {
        auto copy = makeRef<TSColumn>(column);
        copy->copyAttributesFromColumn(column);
        registerUndo([this, copy, index] { setColumnAttributes(copy.get(), index); });
    }
    column->copyAttributesFromColumn(attributes);
    postSheetChanged(QStringLiteral("columnWidth"), {{TSUserInfo::Column, objectVariant(column)}});
}

// --- Cells

TSCell* TSSheet::cellAtColumnIndex(int column, int row) const
{
    TSRow* r = rowAtIndex(row);
    TSColumn* c = columnAtIndex(column);
    return r && c ? r->cellAtColumn(c) : nullptr;
}

void TSSheet::insertCell(TSCell* cell, TSColumn* column, TSRow* row)
{
    const int columnIndex = column->index();
    const int rowIndex = row->index();
    registerUndo([this, columnIndex, rowIndex] { removeCellAtColumnIndex(columnIndex, rowIndex); });
    // A cell object in place of another is one a shared formula would not follow.
    if (m_formulaGroups && row->hasCells() && row->cells().find(column->hashId()))
        dissolveFormulaGroups();
    row->setCell(cell, column);
    if (hasSheetChangedObservers())
        postSheetChanged(QStringLiteral("insertCell"),
                         {{TSUserInfo::Column, objectVariant(column)}, {TSUserInfo::Row, objectVariant(row)}, {TSUserInfo::Cell, objectVariant(cell)}});
}

void TSSheet::insertCell(TSCell* cell, int columnIndex, int rowIndex)
{
    Ref<TSCell> keep(cell);
    TSRow* row = createRowAtIndex(rowIndex);
    TSColumn* column = createColumnAtIndex(columnIndex);
    if (row && column)
        insertCell(cell, column, row);
}

void TSSheet::removeCellAtColumn(TSColumn* column, TSRow* row)
{
    dissolveFormulaGroups();
    if (!column || !row)
        return;
    Ref<TSCell> cell(row->cellAtColumn(column));
    if (!cell)
        return;
    // The formula stops observing what it read; undo puts the cell back first and then
    // re-attaches the formula (the actions run in reverse order).
    if (Ref<TSExpression> expression = cell->expression()) {
        registerUndo([this, cell, expression] {
            UndoManager* um = undoManager();
            cell->setExpression(expression.get(), false, um && (um->isUndoing() || um->isRedoing()));
        });
        cell->setExpression(nullptr, false);
    }
    const int columnIndex = column->index();
    const int rowIndex = row->index();
    registerUndo([this, cell, columnIndex, rowIndex] { insertCell(cell.get(), columnIndex, rowIndex); });
    row->removeCellAtColumn(column);
}

void TSSheet::removeCellAtColumnIndex(int columnIndex, int rowIndex)
{
    TSRow* row = rowAtIndex(rowIndex);
    TSColumn* column = columnAtIndex(columnIndex);
    if (!row || !column) {
        qCWarning(plenarLog).noquote() << QStringLiteral("TODO: [TSSheet removeCellAtColumnIndex:%1 atRowIndex:%2]").arg(columnIndex).arg(rowIndex);
        return;
    }
    removeCellAtColumn(column, row);
}

void TSSheet::removeCellsAtRow(TSRow* row)
{
    if (!row || !row->hasCells())
        return;
    Ref<TSRow> keep(row);
    for (const Ref<TSColumn>& column : QList<Ref<TSColumn>>(m_columns)) {
        if (!row->hasCells())
            break;
        if (column)
            removeCellAtColumn(column.get(), row);
    }
}

void TSSheet::removeAllCells()
{
    for (int i = int(m_rows.size()) - 1; i >= 0; --i)
        removeRowAtIndex(i);
}

void TSSheet::recalculateRow(int index)
{
    TSRow* row = rowAtIndex(index);
    if (!row || !row->hasCells())
        return;
    Ref<TSRow> keep(row);
    for (const Ref<TSColumn>& column : QList<Ref<TSColumn>>(m_columns))
        if (TSCell* cell = column ? row->cellAtColumn(column.get()) : nullptr)
            Ref<TSCell>(cell)->recalculate(nullptr);
}

// --- Typed readers

namespace {
const char* const ReadOperation = "cellAtColumnIndex: atRowIndex:";
}

QString TSSheet::cellContentAtColumnIndex(int column, int row) const
{
    checkIndexes(column, row, ReadOperation);
    TSCell* cell = cellAtColumnIndex(column, row);
    return cell ? cell->content() : QString();
}

QString TSSheet::cellStringValueAtColumnIndex(int column, int row) const
{
    checkIndexes(column, row, ReadOperation);
    TSCell* cell = cellAtColumnIndex(column, row);
    return cell ? cell->stringValue() : QString();
}

bool TSSheet::cellIsNumberAtColumnIndex(int column, int row) const
{
    checkIndexes(column, row, ReadOperation);
    TSCell* cell = cellAtColumnIndex(column, row);
    return cell && cell->isNumber();
}

double TSSheet::cellDoubleValueAtColumnIndex(int column, int row) const
{
    checkIndexes(column, row, ReadOperation);
    TSCell* cell = cellAtColumnIndex(column, row);
    return cell ? cell->doubleValue() : 0.0;
}

bool TSSheet::cellIsDateAtColumnIndex(int column, int row) const
{
    checkIndexes(column, row, ReadOperation);
    TSCell* cell = cellAtColumnIndex(column, row);
    return cell && cell->isDate();
}

QDateTime TSSheet::cellDateValueAtColumnIndex(int column, int row) const
{
    checkIndexes(column, row, ReadOperation);
    TSCell* cell = cellAtColumnIndex(column, row);
    return cell ? cell->dateValue() : QDateTime();
}

QString TSSheet::cellCommentAtColumnIndex(int column, int row) const
{
    checkIndexes(column, row, ReadOperation);
    TSCell* cell = cellAtColumnIndex(column, row);
    return cell ? cell->comment() : QString();
}

// --- Used area and styles

_TSPoint TSSheet::usedColumnsRows() const
{
    auto hasContent = [](const auto& it) { return !it.isMade() || it.value()->hasContent(); };
    _TSPoint used{-1, -1};
    // The last row with content, looked for from the end.
    for (int r = int(m_rows.size()) - 1; r >= 0 && used.row < 0; --r)
        if (const TSRow* row = m_rows[r].get(); row && row->hasCells())
            for (auto it = row->cells().cbegin(); it != row->cells().cend(); ++it)
                if (hasContent(it)) {
                    used.row = r;
                    break;
                }
    if (used.row < 0)
        return used;
    std::unordered_map<std::int64_t, int> columnIndex;
    int lastColumn = -1;
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_columns[c]) {
            columnIndex.emplace(m_columns[c]->hashId(), c);
            lastColumn = c;
        }
    // No column lies beyond the last one that exists: a full sheet stops at its first row.
    for (int r = 0; r <= used.row && used.column < lastColumn; ++r) {
        const TSRow* row = m_rows[r].get();
        if (!row || !row->hasCells())
            continue;
        for (auto it = row->cells().cbegin(); it != row->cells().cend(); ++it) {
            if (!hasContent(it))
                continue;
            auto c = columnIndex.find(it.key());
            if (c != columnIndex.end())
                used.column = std::max(used.column, c->second);
        }
    }
    return used;
}

// --- Creating and replacing cells

TSCell* TSSheet::createCellAtColumnIndex(int column, int row, bool* created)
{
    if (created)
        *created = false;
    if (column < 0 || row < 0)
        return nullptr;
    if (TSCell* existing = cellAtColumnIndex(column, row))
        return existing;
    TSRow* r = createRowAtIndex(row);
    TSColumn* c = createColumnAtIndex(column);
    TSStyle* style = r->style() ? r->style() : c->style() ? c->style() : m_defaultStyle.get();
    auto cell = makeRef<TSCell>(style);
    insertCell(cell.get(), c, r);
    if (created)
        *created = true;
    return cell.get();
}

TSRow* TSSheet::rowForPlainValue(int column, int row, TSColumn** columnObject)
{
    if (column < 0 || row < 0 || (m_rangeIndex && m_rangeIndex->count() > 0) || hasSheetChangedObservers())
        return nullptr;
    const bool newRow = !rowAtIndex(row);
    TSRow* r = createRowAtIndex(row);
    // Readers fill rows in order, mostly as many cells as the row before: a new row takes
    // that room at once instead of growing cell by cell (the reader compacts it when done).
    if (newRow && r && row > 0)
        if (const TSRow* before = rowAtIndex(row - 1))
            r->reserveCells(before->cellCount());
    TSColumn* c = createColumnAtIndex(column);
    if (!r || !c)
        return nullptr;
    *columnObject = c;
    return r;
}

bool TSSheet::keepPlainNumberAtColumnIndex(int column, int row, TSStyle* style, double number)
{
    TSColumn* c = nullptr;
    TSRow* r = style && style->format() && std::isfinite(number) ? rowForPlainValue(column, row, &c) : nullptr;
    if (!r || !r->keepParts(c, TSRowCells::Parts::make(style, number)))
        return false;
    registerUndo([this, column, row] { removeCellAtColumnIndex(column, row); });
    return true;
}

bool TSSheet::keepPlainTextAtColumnIndex(int column, int row, TSStyle* style, const QString& text)
{
    TSColumn* c = nullptr;
    TSRow* r = style && !text.isNull() ? rowForPlainValue(column, row, &c) : nullptr;
    if (!r || !r->keepParts(c, TSRowCells::Parts::make(style, text)))
        return false;
    registerUndo([this, column, row] { removeCellAtColumnIndex(column, row); });
    return true;
}

void TSSheet::replaceCellObjectAtColumnIndex(int column, int row, TSCell* cell)
{
    dissolveFormulaGroups();
    Ref<TSCell> keep(cell);
    TSRow* r = createRowAtIndex(row);
    TSColumn* c = createColumnAtIndex(column);
    if (!r || !c)
        return;
    Ref<TSCell> old(r->cellAtColumn(c));
    if (old.get() == cell)
        return;
    std::vector<Ref<TSCell>> dependants;
    if (old) {
        auto controller = makeRef<TSChangeController>();
        controller->beginWithObject(old.get());
        controller->setCheckCircular(false);
        old->collectObserver(controller.get());
        for (const Ref<TSExpression>& e : controller->observer())
            if (e->isCell())
                dependants.emplace_back(static_cast<TSCell*>(e.get()));
        controller->clear();
    }
    // Not even made while registration is off: a merged block runs this for every position.
    if (UndoManager* um = undoManager(); um && um->isUndoRegistrationEnabled())
        registerUndo([this, column, row, old] { replaceCellObjectAtColumnIndex(column, row, old.get()); });
    if (old)
        r->removeCellAtColumn(c);
    if (cell)
        r->setCell(cell, c);
    if (!dependants.empty()) {
        // Formulas that read the old object find the cell now at its position and recalculate.
        for (const Ref<TSCell>& dependant : dependants)
            dependant->updateReference();
        recalculateCells(std::move(dependants), nullptr);
    }
    if (!hasSheetChangedObservers()) {
        TSPrintStamp::changed();
        return;
    }
    QVariantMap info{{TSUserInfo::Row, objectVariant(r)}, {TSUserInfo::Column, objectVariant(c)}};
    if (cell)
        info.insert(TSUserInfo::Cell, objectVariant(cell));
    postSheetChanged(QStringLiteral("stringvalue"), info);
}

// --- Cells copied in the archived form

void TSSheet::replaceCellAtColumnIndex(int column, int row, TSCell* source, int pasteboardMode)
{
    if (!source)
        return;
    Ref<TSCell> keepSource(source);
    Ref<TSCell> target(createCellAtColumnIndex(column, row));
    if (!target)
        return;
    auto backup = makeRef<TSCell>(TSStyle::styleWithStyle(target->style()).get());
    backup->setExpressionWithController(TSExpressionArchiver::archivedExpression(target->expression()).get(), nullptr);
    registerUndo([this, column, row, backup, pasteboardMode] { replaceCellAtColumnIndex(column, row, backup.get(), pasteboardMode); });
    if (source->style())
        target->setStyle(intern(source->style()).get());
    Ref<TSExpression> expression;
    if (source->expression())
        expression = TSExpressionUnarchiver::unarchivedExpression(source->expression(), target.get(), pasteboardMode, TSNotFoundRange);
    UndoManager* um = undoManager();
    target->setExpression(expression.get(), false, um && (um->isUndoing() || um->isRedoing()));
}

void TSSheet::pasteCell(TSCell* source, int column, int row, int pasteboardMode)
{
    if (!source)
        throw Exception(Exception::InvalidArgument,
                        QStringLiteral("TSSheet pasteCell: atColumnIndex: atRowIndex: - Invalid cell:(null)"));
    checkIndexes(column, row, "pasteCell: atColumnIndex: atRowIndex:");
    replaceCellAtColumnIndex(column, row, source, pasteboardMode);
}

void TSSheet::clearCellAtColumnIndex(int column, int row)
{
    if (!cellAtColumnIndex(column, row))
        return;
    auto empty = makeRef<TSCell>(defaultStyleAtColumnIndex(column, row));
    replaceCellAtColumnIndex(column, row, empty.get(), 0);
}

// --- Setting content

namespace {

TSSheet::ContentParser& contentParser()
{
    static TSSheet::ContentParser parser;
    return parser;
}

} // namespace

TSSheet::ContentParser TSSheet::setContentParser(ContentParser parser)
{
    return std::exchange(contentParser(), std::move(parser));
}

Ref<TSExpression> TSSheet::parseContent(const QString& text, TSSheet* sheet)
{
    if (contentParser())
        return contentParser()(text, sheet);
    bool ok = false;
    const double number = text.trimmed().toDouble(&ok);
    if (ok && !text.trimmed().isEmpty())
        return TSExprNumber::numberWithDouble(number);
    return TSExprString::stringWithString(text);
}

Ref<TSExpression> TSSheet::contentExpressionAtColumnIndex(const QString& text, int column, int row)
{
    if (text.isNull())
        return nullptr;
    TSStyle* style = styleAtColumnIndex(column, row);
    if (style && style->format() && style->format()->kind() == TSFormatterKind::Text)
        return TSExprString::stringWithString(text);
    return parseContent(text, this);
}

void TSSheet::setCellContent(const QString& text, int column, int row)
{
    checkIndexes(column, row, "setCellContent: atColumnIndex: atRowIndex:");
    if (m_locked) {
        TSCell* cell = cellAtColumnIndex(column, row);
        if (!cell || cell->isLocked())
            return;
    }
    Ref<TSExpression> expression = contentExpressionAtColumnIndex(text, column, row);
    setCellExpression(expression.get(), column, row, true);
    expression = nullptr;
    if (TSCell* cell = cellAtColumnIndex(column, row))
        cell->compactContent();
}

void TSSheet::setCellExpression(TSExpression* expression, int column, int row, bool adjustRow)
{
    Ref<TSExpression> keep(expression);
    checkIndexes(column, row, "setCellExpression: atColumnIndex: atRowIndex:");
    if (m_locked) {
        TSCell* cell = cellAtColumnIndex(column, row);
        if (!cell || cell->isLocked())
            return;
    }
    UndoManager* um = undoManager();
    bool created = false;
    Ref<TSCell> cell = expression ? createCellAtColumnIndex(column, row, &created) : cellAtColumnIndex(column, row);
    if (!created) {
        Ref<TSExpression> old = cell ? cell->expression() : nullptr;
        registerUndo([this, old, column, row] { setCellExpression(old.get(), column, row, true); });
    }
    if (!cell)
        return;
    const TSRow* object = adjustRow ? rowAtIndex(row) : nullptr;
    const float oldLayoutHeight = object && object->isAutomaticHeight() && !created ? cell->layoutHeight() : 0.0f;
    const bool replaying = um && (um->isUndoing() || um->isRedoing());
    try {
        cell->setExpression(expression, false, replaying);
    } catch (...) {
        if (object)
            adjustRowHeightAtIndex(row, cell.get(), oldLayoutHeight);
        if (!replaying)
            throw;
    }
    if (object)
        adjustRowHeightAtIndex(row, cell.get(), oldLayoutHeight);
}

void TSSheet::setCellLocked(bool locked, int column, int row)
{
    checkIndexes(column, row, "setCellLocked: atColumnIndex: atRowIndex:");
    TSCell* cell = cellAtColumnIndex(column, row);
    if (!cell) {
        if (locked)
            return;
        cell = createCellAtColumnIndex(column, row);
        if (!cell)
            return;
    } else {
        if (cell->isLocked() == locked)
            return;
        const bool old = cell->isLocked();
        registerUndo([this, old, column, row] { setCellLocked(old, column, row); });
    }
    cell->setLocked(locked);
}

void TSSheet::setCellComment(const QString& comment, int column, int row)
{
    checkIndexes(column, row, "setCellComment: atColumnIndex: atRowIndex:");
    TSCell* cell = cellAtColumnIndex(column, row);
    if (m_locked && (!cell || cell->isLocked()))
        return;
    if (!cell) {
        if (comment.isNull())
            return;
        cell = createCellAtColumnIndex(column, row);
        if (!cell)
            return;
    } else {
        if (cell->comment() == comment && cell->comment().isNull() == comment.isNull())
            return;
        const QString old = cell->comment();
        registerUndo([this, old, column, row] { setCellComment(old, column, row); });
    }
    cell->setComment(comment);
}

// --- Files

namespace {

QHash<QString, TSSheet::Exporter>& sheetExporters()
{
    static QHash<QString, TSSheet::Exporter> table;
    return table;
}

} // namespace

void TSSheet::setExporter(const QString& typeName, Exporter exporter)
{
    sheetExporters().insert(typeName, std::move(exporter));
}

bool TSSheet::exportToPath(const QString& path, const QString& typeName, TSLoaderProtocol* delegate, QVariantMap* error)
{
    const auto exporter = sheetExporters().constFind(typeName);
    if (exporter == sheetExporters().constEnd() || !*exporter)
        return false;
    return (*exporter)(this, path, delegate, error);
}

// --- Searches

QStringList TSSheet::uniqueStringsForColumn(int column, int fromRow, int toRow, const QString& prefix) const
{
    QStringList strings;
    const TSColumn* c = columnAtIndex(column);
    if (!c)
        return strings;
    const QString lowerPrefix = prefix.toLower();
    QSet<QString> seen;
    const int last = std::min(toRow, int(m_rows.size()) - 1);
    for (int r = std::max(fromRow, 0); r <= last; ++r) {
        const TSRow* row = m_rows[r].get();
        TSCell* cell = row && row->hasCells() ? row->cellAtColumn(c) : nullptr;
        if (!cell || !cell->isString())
            continue;
        const QString text = cell->stringValue();
        if (!lowerPrefix.isEmpty() && !text.toLower().startsWith(lowerPrefix))
            continue;
        if (!seen.contains(text)) {
            seen.insert(text);
            strings.append(text);
        }
    }
    return strings;
}

QList<TSStringAndValue> TSSheet::uniqueStringsAndValuesForColumn(int column, int fromRow, int toRow,
                                                                  bool onlyVisibleRows) const
{
    QList<TSStringAndValue> entries;
    QSet<QString> seenTexts;
    bool seenPlaceholder = false;
    auto addPlaceholder = [&] {
        if (!seenPlaceholder) {
            seenPlaceholder = true;
            entries.append(TSStringAndValue(TSStringAndValue::null(), TSStringAndValue::null()));
        }
    };
    const TSColumn* c = columnAtIndex(column);
    const int first = std::max(fromRow, 0);
    const int lastExisting = std::min(toRow, int(m_rows.size()) - 1);
    for (int r = first; r <= lastExisting; ++r) {
        const TSRow* row = m_rows[r].get();
        if (onlyVisibleRows && (!row || row->isHidden()))
            continue;
        TSCell* cell = c && row && row->hasCells() ? row->cellAtColumn(c) : nullptr;
        const QString text = cell ? cell->stringValue() : QString();
        if (text.isNull()) {
            addPlaceholder();
            continue;
        }
        if (seenTexts.contains(text))
            continue;
        seenTexts.insert(text);
        QVariant value;
        if (cell->isString())
            value = text;
        else if (cell->isDate())
            value = cell->dateValue();
        else
            value = cell->doubleValue();
        entries.append(TSStringAndValue(text, value));
    }
    // Rows past the row array hold no cell; they show only when rows need no row object.
    if (!onlyVisibleRows && toRow >= first && toRow > lastExisting)
        addPlaceholder();
    return entries;
}

void TSSheet::addObserver(TSExpression* observer, int column, int row)
{
    if (!observer)
        return;
    createCellAtColumnIndex(column, row)->addObserver(observer);
}

void TSSheet::removeObserver(TSExpression* observer, int column, int row)
{
    if (TSCell* cell = cellAtColumnIndex(column, row))
        cell->removeObserver(observer);
}

int TSSheet::firstNonEmptyCellInColumn(int column, int row) const
{
    int r = row;
    while (r >= 0) {
        TSCell* cell = cellAtColumnIndex(column, r);
        if (!cell || cell->isEmpty())
            break;
        --r;
    }
    const int answer = r < 0 ? 0 : r;
    return answer == row ? NSNotFound : answer;
}

int TSSheet::lastNonEmptyCellInColumn(int column, int row) const
{
    const int end = int(m_rows.size());
    int r = row;
    while (r < end) {
        TSCell* cell = cellAtColumnIndex(column, r);
        if (!cell || cell->isEmpty())
            break;
        ++r;
    }
    const int answer = r >= end ? end - 1 : r;
    return answer == row ? NSNotFound : answer;
}

// Positions are ordered row-major over the two arrays; only the existing unlocked cells are
// candidates. The walk goes through the rows in walking order from the point, wrapping, and
// stops at the first row holding a candidate: a Tab to a near cell reads only a few rows.
_TSPoint TSSheet::walkUnlocked(_TSPoint point, int step) const
{
    const int width = int(m_columns.size());
    const int height = int(m_rows.size());
    if (width == 0 || height == 0)
        return point;
    std::unordered_map<std::int64_t, int> columnIndex;
    for (int c = 0; c < width; ++c)
        if (m_columns[c])
            columnIndex.emplace(m_columns[c]->hashId(), c);
    const bool forward = step > 0;
    // The nearest unlocked column of a row in walking order within (after, before), or -1.
    auto nearestIn = [&](int r, int after, int before) {
        const TSRow* row = m_rows[r].get();
        if (!row || !row->hasCells())
            return -1;
        int best = -1;
        for (auto it = row->cells().cbegin(); it != row->cells().cend(); ++it) {
            if (it.value()->isLocked())
                continue;
            auto c = columnIndex.find(it.key());
            if (c == columnIndex.end() || c->second <= after || c->second >= before)
                continue;
            if (best < 0 || (forward ? c->second < best : c->second > best))
                best = c->second;
        }
        return best;
    };
    const bool inside = point.column >= 0 && point.column < width && point.row >= 0 && point.row < height;
    if (!inside) {
        // Outside the arrays the walk starts before the first (or after the last) position.
        for (int i = 0; i < height; ++i) {
            const int r = forward ? i : height - 1 - i;
            if (const int c = nearestIn(r, -1, width); c >= 0)
                return {c, r};
        }
        return point;
    }
    // The rest of the point's row, the other rows in order, then its row up to the point.
    if (const int c = forward ? nearestIn(point.row, point.column, width) : nearestIn(point.row, -1, point.column); c >= 0)
        return {c, point.row};
    for (int i = 1; i < height; ++i) {
        const int r = ((forward ? point.row + i : point.row - i) % height + height) % height;
        if (const int c = nearestIn(r, -1, width); c >= 0)
            return {c, r};
    }
    if (const int c = forward ? nearestIn(point.row, -1, point.column) : nearestIn(point.row, point.column, width); c >= 0)
        return {c, point.row};
    return point;
}

_TSPoint TSSheet::nextUnlockedCell(_TSPoint point) const
{
    return walkUnlocked(point, 1);
}

_TSPoint TSSheet::previousUnlockedCell(_TSPoint point) const
{
    return walkUnlocked(point, -1);
}

_TSPointRange TSSheet::dataRangeFromPoint(_TSPoint point) const
{
    const int c0 = point.column;
    const int r0 = point.row;
    if (r0 < 0 || r0 >= m_rows.size() || c0 < 0 || c0 >= m_columns.size())
        return TSNotFoundRange;
    _TSPointRange block = TSNotFoundRange;
    bool found = false;
    int start = c0;
    for (int r = r0; r < m_rows.size(); ++r) {
        const TSRow* row = m_rows[r].get();
        if (!row || !row->hasCells()) {
            if (found)
                break;
            continue;
        }
        for (int c = start; c < m_columns.size(); ++c) {
            const TSColumn* column = m_columns[c].get();
            if (!column)
                continue;
            // Only a value is data: a column the row holds no cell in (one that exists for
            // its width or style) is not, or the block would reach past the data.
            const TSCell* cell = row->cellAtColumn(column);
            if (!cell || cell->isEmpty())
                continue;
            if (!found) {
                found = true;
                block = {{c, r}, {c, r}};
            } else {
                block.from.column = std::min(block.from.column, c);
                block.to.column = std::max(block.to.column, c);
            }
        }
        if (found)
            block.to.row = r;
        start = found && block.from.column == c0 ? block.to.column + 1 : c0;
    }
    return block;
}

// --- Recalculation

namespace {

// The cells of the sheet holding an expression, row by row, left to right; a delegate that
// says stop meanwhile gets none.
std::vector<Ref<TSCell>> cellsWithExpressionOf(const TSSheet* sheet, TSChangeProgressDelegate* delegate)
{
    int rowsSeen = 0;
    const auto& columns = sheet->columns();
    // A cell's column knows its place; the table by key only serves cells whose column does not.
    std::unordered_map<std::int64_t, int> columnIndex;
    auto placeOf = [&](std::int64_t key, const TSColumn* column) {
        const int i = column ? column->index() : -1;
        if (i >= 0 && i < columns.size() && columns[i].get() == column)
            return i;
        if (columnIndex.empty())
            for (int c = 0; c < columns.size(); ++c)
                if (columns[c])
                    columnIndex.emplace(columns[c]->hashId(), c);
        auto c = columnIndex.find(key);
        return c == columnIndex.end() ? int(NSNotFound) : c->second;
    };
    std::vector<Ref<TSCell>> cells;
    std::vector<std::pair<int, TSCell*>> rowCells;
    QSet<const TSCell*> seen; // a merged block sits in many positions
    const auto& rows = sheet->rows();
    for (qsizetype r = 0; r < rows.size(); ++r) {
        // Rows and their cells lie apart in memory: ask for the rows ahead, and for all the
        // cells of a row before reading them one by one.
        if (r + qsizetype(TSChangeController::PrefetchDistance) < rows.size())
            __builtin_prefetch(rows[r + qsizetype(TSChangeController::PrefetchDistance)].get());
        const Ref<TSRow>& row = rows[r];
        if (!row || !row->hasCells())
            continue;
        if (delegate && (++rowsSeen & 15) == 0 && !delegate->shouldContinue())
            return {};
        rowCells.clear();
        for (auto it = row->cells().cbegin(); it != row->cells().cend(); ++it)
            if (it.isMade())
                TSChangeController::prefetchNode(it.value().get());
        for (auto it = row->cells().cbegin(); it != row->cells().cend(); ++it) {
            // A cell kept as its parts is a plain number: nothing to evaluate.
            if (!it.isMade())
                continue;
            TSCell* cell = it.value().get();
            if (!cell->hasContent())
                continue;
            rowCells.emplace_back(placeOf(it.key(), cell->column()), cell);
        }
        std::sort(rowCells.begin(), rowCells.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [index, cell] : rowCells) {
            if (cell->isMergedCell()) {
                if (seen.contains(cell))
                    continue;
                seen.insert(cell);
            }
            cells.emplace_back(cell);
        }
    }
    return cells;
}

} // namespace

void TSSheet::compactCells()
{
    for (const Ref<TSRow>& row : std::as_const(m_rows))
        if (row)
            row->compactCells();
}

std::vector<Ref<TSCell>> TSSheet::cellsWithExpression() const
{
    return cellsWithExpressionOf(this, nullptr);
}

namespace {

// Hands the fraction on at most a few times a second.
class ThrottledProgress : public TSChangeProgressDelegate {
public:
    explicit ThrottledProgress(TSChangeProgressDelegate* target) : m_target(target) { m_clock.start(); }
    // Maps the fraction of one phase into [from, from + share] of the whole.
    void setPhase(float from, float share)
    {
        m_from = from;
        m_share = share;
    }
    void setProgress(float progress) override
    {
        const float whole = m_from + m_share * progress;
        if (m_target && (whole >= 1.0f || m_clock.elapsed() >= 250)) {
            m_clock.restart();
            m_target->setProgress(whole);
        }
    }
    bool shouldContinue() override { return !m_target || m_target->shouldContinue(); }

private:
    TSChangeProgressDelegate* m_target;
    float m_from = 0.0f;
    float m_share = 1.0f;
    QElapsedTimer m_clock;
};

} // namespace

void TSSheet::recalculateCells(std::vector<Ref<TSCell>> cells, TSChangeProgressDelegate* delegate)
{
    if (cells.empty())
        return;
    ThrottledProgress progress(delegate);
    auto controller = makeRef<TSChangeController>();
    controller->beginWithObject(nullptr);
    controller->setCheckCircular(false);
    const std::size_t count = cells.size();
    controller->reserve(count);
    // Collecting the dependencies takes about as long as evaluating them.
    progress.setPhase(0.0f, 0.5f);
    for (std::size_t i = 0; i < count; ++i) {
        if (i + TSChangeController::PrefetchDistance < count)
            TSChangeController::prefetchNode(cells[i + TSChangeController::PrefetchDistance].get());
        // The controller keeps the cell from here on: let go of it while it is at hand rather
        // than in a pass of its own over every cell.
        const Ref<TSCell> cell = std::move(cells[i]);
        controller->collectChangedCell(cell.get());
        if ((i & 1023) == 0)
            progress.setProgress(float(i) / float(count));
        if (delegate && (i & 15) == 15 && !progress.shouldContinue()) {
            controller->clear();
            return;
        }
    }
    progress.setPhase(0.5f, 0.5f);
    controller->fireChangesWithDelegate(delegate ? &progress : nullptr);
    progress.setPhase(0.0f, 1.0f);
    progress.setProgress(1.0f);
}

void TSSheet::recalculate(TSChangeProgressDelegate* delegate)
{
    // Filtered where they stand: a second list as long would be new memory to fault in.
    std::vector<Ref<TSCell>> cells = cellsWithExpressionOf(this, delegate);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i + TSChangeController::PrefetchDistance < cells.size())
            TSChangeController::prefetchNode(cells[i + TSChangeController::PrefetchDistance].get());
        Ref<TSCell>& cell = cells[i];
        if (cell->hasPlainConstant())
            continue;
        TSExpression* expression = cell->heldFormula();
        if (expression->isTransient()) {
            const TSCellValue old = cell->object();
            Ref<TSCell> keep = cell;
            registerUndo([this, keep, old] { undoUpdateTransientForCell(keep.get(), old); });
        } else if (expression->isResult()) {
            continue;
        }
        cells[kept++] = std::move(cell);
    }
    cells.resize(kept);
    recalculateCells(std::move(cells), delegate);
}

void TSSheet::recalculateColumn(TSColumn* column)
{
    if (!column)
        return;
    std::vector<Ref<TSCell>> cells;
    for (const Ref<TSRow>& row : std::as_const(m_rows)) {
        TSCell* cell = row && row->hasCells() ? row->cellAtColumn(column) : nullptr;
        if (cell && cell->hasContent() && !cell->hasPlainConstant() && !cell->heldFormula()->isResult())
            cells.emplace_back(cell);
    }
    recalculateCells(std::move(cells), nullptr);
}

bool TSSheet::updateTransient()
{
    std::vector<Ref<TSCell>> cells;
    for (Ref<TSCell>& cell : cellsWithExpression()) {
        if (cell->hasPlainConstant() || !cell->heldFormula()->isTransient())
            continue;
        const TSCellValue old = cell->object();
        Ref<TSCell> keep = cell;
        registerUndo([this, keep, old] { undoUpdateTransientForCell(keep.get(), old); });
        cells.push_back(std::move(cell));
    }
    const bool any = !cells.empty();
    recalculateCells(std::move(cells), nullptr);
    UndoManager* um = undoManager();
    if (any && um && um->groupingLevel() >= 1)
        undoUpdateTransient();
    return any;
}

void TSSheet::undoUpdateTransient()
{
    registerUndo([this] { updateTransient(); });
}

void TSSheet::undoUpdateTransientForCell(TSCell* cell, const TSCellValue& value)
{
    Ref<TSCell> keep(cell);
    auto controller = makeRef<TSChangeController>();
    controller->beginWithObject(cell);
    controller->setCheckCircular(false);
    cell->setObject(value, false);
    cell->collectObserver(controller.get());
    controller->fireChanges();
}

// --- Merged blocks

void TSSheet::mergeCellsFrom(_TSPoint from, _TSPoint to, _TSPoint current)
{
    dissolveFormulaGroups();
    createColumnAtIndex(from.column);
    createRowAtIndex(from.row);
    createColumnAtIndex(to.column);
    createRowAtIndex(to.row);
    Ref<TSCell> anchor = createCellAtColumnIndex(current.column, current.row);
    if (!anchor)
        return;
    auto block = makeRef<TSMergedCell>(anchor.get(), this);
    block->setFromColumn(columnAtIndex(from.column));
    block->setFromRow(rowAtIndex(from.row));
    block->setToColumn(columnAtIndex(to.column));
    block->setToRow(rowAtIndex(to.row));
    block->setColumn(columnAtIndex(current.column));
    block->setRow(rowAtIndex(current.row));

    // The covered cells are kept as they are, so that undo gives every one of them back;
    // their formulas stop observing meanwhile, and the block takes over the anchor's. Only
    // positions that hold a cell are kept: a large block over an empty area costs no entry
    // per position.
    struct Covered {
        int column;
        int row;
        Ref<TSCell> cell;
        Ref<TSExpression> expression;
    };
    std::vector<Covered> covered;
    for (int r = from.row; r <= to.row; ++r)
        for (int c = from.column; c <= to.column; ++c)
            if (Ref<TSCell> cell = cellAtColumnIndex(c, r))
                covered.push_back({c, r, cell, cell->expression()});
    Ref<TSExpression> anchorExpression = anchor->expression();

    UndoManager* um = undoManager();
    if (um)
        um->disableUndoRegistration();
    for (const Covered& k : covered)
        if (k.expression)
            k.cell->setExpression(nullptr, true);
    if (anchorExpression)
        block->setExpression(anchorExpression.get(), false, true);
    for (int r = from.row; r <= to.row; ++r)
        for (int c = from.column; c <= to.column; ++c)
            replaceCellObjectAtColumnIndex(c, r, block.get());
    if (um)
        um->enableUndoRegistration();

    registerUndo([this, from, to, current, block, covered = std::move(covered)] {
        UndoManager* um = undoManager();
        if (um)
            um->disableUndoRegistration();
        block->setExpression(nullptr, true);
        // The kept cells come in the order of the positions.
        auto next = covered.cbegin();
        for (int r = from.row; r <= to.row; ++r)
            for (int c = from.column; c <= to.column; ++c) {
                const bool kept = next != covered.cend() && next->column == c && next->row == r;
                replaceCellObjectAtColumnIndex(c, r, kept ? next->cell.get() : nullptr);
                if (kept)
                    ++next;
            }
        for (const Covered& k : covered)
            if (k.expression)
                k.cell->setExpression(k.expression.get(), false, true);
        if (um)
            um->enableUndoRegistration();
        registerUndo([this, from, to, current] { mergeCellsFrom(from, to, current); });
    });
}

void TSSheet::splitMergedCellAtColumnIndex(int column, int row)
{
    dissolveFormulaGroups();
    checkIndexes(column, row, "splitMergedCellAtColumnIndex: atRowIndex:");
    TSCell* found = cellAtColumnIndex(column, row);
    if (!found || !found->isMergedCell())
        return;
    Ref<TSMergedCell> block(static_cast<TSMergedCell*>(found));
    const _TSPointRange range = block->pointRange();
    const _TSPoint anchor = block->point();
    Ref<TSExpression> expression = block->expression();
    // Undo puts the block back position by position, then gives it its formula again.
    if (expression) {
        registerUndo([block, expression] { block->setExpression(expression.get(), false, true); });
        block->setExpression(nullptr, true);
    }
    Ref<TSCell> anchorCell;
    for (int r = range.from.row; r <= range.to.row; ++r)
        for (int c = range.from.column; c <= range.to.column; ++c) {
            auto cell = makeRef<TSCell>(block->style());
            if (c == anchor.column && r == anchor.row && expression) {
                cell->setColumn(columnAtIndex(c));
                cell->setRow(rowAtIndex(r));
                cell->setExpression(expression.get(), false, true);
                anchorCell = cell;
            }
            replaceCellObjectAtColumnIndex(c, r, cell.get());
        }
    if (anchorCell)
        registerUndo([anchorCell] { anchorCell->setExpression(nullptr, true); });
}

bool TSSheet::hasSheetChangedObservers() const
{
    return m_sheetChangedInterest.hasObservers(TSNotification::SheetChanged, this);
}

TSFormulaGroups* TSSheet::madeFormulaGroups()
{
    if (!m_formulaGroups)
        m_formulaGroups = std::make_unique<TSFormulaGroups>(this);
    return m_formulaGroups.get();
}

void TSSheet::dissolveFormulaGroups()
{
    if (m_formulaGroups)
        m_formulaGroups->dissolve();
}

TSRangeIndex* TSSheet::makeRangeIndex()
{
    if (!m_rangeIndex)
        m_rangeIndex = std::make_unique<TSRangeIndex>(this);
    return m_rangeIndex.get();
}

// --- Closing

void TSSheet::close()
{
    // The views showing the sheet let go of it.
    postSheetChanged(QStringLiteral("closed"));
    if (m_formulaGroups)
        m_formulaGroups->close();
    // The ranges and graphics hold the sheet.
    setPrintRange(nullptr);
    setRepeatColumnHeader(nullptr);
    setRepeatRowHeader(nullptr);
    setGraphicObjects({});
    for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
        Ref<TSRow> row = m_rows[i];
        if (row) {
            // A row's own cells, not every column of the sheet: closing stays linear in
            // what the sheet holds.
            if (row->hasCells())
                row->closeCells();
            row->setSheet(nullptr);
        }
        m_rows.removeAt(i);
    }
}
