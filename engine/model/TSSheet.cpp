#include "TSSheet.h"

#include "Exception.h"
#include "NotificationCenter.h"
#include "ObjectVariant.h"
#include "TSCell.h"
#include "TSColumn.h"
#include "TSDocument.h"
#include "TSLine.h"
#include "TSNotifications.h"
#include "TSRow.h"
#include "TSStyle.h"
#include "UndoManager.h"

#include <QDebug>

namespace {

const QString NameSpecialCharacters = QStringLiteral(" -+*/^&");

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
}

TSSheet::~TSSheet()
{
    if (m_undoManager)
        m_undoManager->removeAllActions(this);
}

// --- Creation, name and identity

void TSSheet::setName(const QString& name)
{
    changeValueForKey(ObservationKey::name_(), [&] { m_name = name.isNull() ? QString() : name.trimmed(); });
    if (m_document)
        NotificationCenter::defaultCenter().post(TSNotification::SheetName, nullptr);
}

bool TSSheet::nameNeedsQuotes(const QString& name)
{
    for (QChar c : name)
        if (NameSpecialCharacters.contains(c))
            return true;
    return false;
}

QString TSSheet::descriptionWithLocale(const QVariantMap&) const
{
    return nameNeedsQuotes(m_name) ? QStringLiteral("'%1'").arg(m_name) : m_name;
}

int TSSheet::index() const
{
    return m_document ? m_document->indexOfSheet(this) : NSNotFound;
}

void TSSheet::setDocument(TSDocument* document)
{
    if (document == m_document.get())
        return;
    if (!document)
        removeAllCells();
    if (m_document) {
        Ref<TSDocument> old = m_document;
        registerUndo([this, old] { setDocument(old.get()); });
    }
    m_document = document;
    if (m_document)
        changeValueForKey(ObservationKey::name_(), [] {});
}

UndoManager* TSSheet::undoManager()
{
    if (!m_undoManager && m_document)
        m_undoManager = m_document->undoManager();
    return m_undoManager;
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
    // Repeated column and row ranges come with the print settings; until a sheet has them
    // the grid line shows nowhere, so there is nothing to announce.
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

QList<Ref<TSRow>> TSSheet::rowsFromRowIndex(int from, int to) const
{
    QList<Ref<TSRow>> result;
    for (int i = from; i <= to; ++i) {
        TSRow* r = rowAtIndex(i);
        result.append(r ? r : m_defRow.get());
    }
    return result;
}

QList<Ref<TSColumn>> TSSheet::columnsFromColumnIndex(int from, int to) const
{
    QList<Ref<TSColumn>> result;
    for (int i = from; i <= to; ++i) {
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
    if (!isLoading()) {
        QVariantMap info{{TSUserInfo::RowIndex, index}};
        if (row)
            info.insert(TSUserInfo::Row, objectVariant(row));
        NotificationCenter::defaultCenter().post(TSNotification::DidAddRow, this, info);
    }
}

void TSSheet::replaceColumnAtIndex(int index, TSColumn* column)
{
    Ref<TSColumn> old = m_columns[index];
    Ref<TSColumn> keep(column);
    registerUndo([this, index, old] { replaceColumnAtIndex(index, old.get()); });
    if (column)
        column->setIndex(index);
    m_columns[index] = keep;
    if (old && old != keep)
        old->setIndex(-1);
    QVariantMap info{{TSUserInfo::ColumnIndex, index}};
    if (column)
        info.insert(TSUserInfo::Column, objectVariant(column));
    NotificationCenter::defaultCenter().post(TSNotification::DidAddColumn, this, info);
}

// --- Inserting, removing and moving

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
    Ref<TSRow> keep(row);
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
    QVariantMap info{{TSUserInfo::RowIndex, index}};
    if (row)
        info.insert(TSUserInfo::Row, objectVariant(row));
    NotificationCenter::defaultCenter().post(TSNotification::DidAddRow, this, info);
    postSheetChanged(QStringLiteral("maxRows"), info);
}

void TSSheet::insertColumn(TSColumn* column, int index)
{
    Ref<TSColumn> keep(column);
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
    QVariantMap info{{TSUserInfo::ColumnIndex, index}};
    if (column)
        info.insert(TSUserInfo::Column, objectVariant(column));
    NotificationCenter::defaultCenter().post(TSNotification::DidAddColumn, this, info);
    postSheetChanged(QStringLiteral("maxColumns"), info);
}

void TSSheet::removeRowAtIndex(int index)
{
    UndoManager* um = undoManager();
    if (index >= 0 && index < m_rows.size()) {
        Ref<TSRow> row = m_rows[index];
        QVariantMap info{{TSUserInfo::RowIndex, index}};
        if (row)
            info.insert(TSUserInfo::Row, objectVariant(row.get()));
        NotificationCenter::defaultCenter().post(TSNotification::WillRemoveRow, this, info);
        if (row) {
            removeCellsAtRow(row.get());
            row->setIndex(-1);
            row->setSheet(nullptr);
        }
        m_rows.removeAt(index);
        for (int i = index; i < m_rows.size(); ++i)
            if (m_rows[i])
                m_rows[i]->setIndex(i);
        registerUndo([this, row, index] { insertRow(row.get(), index); });
        postSheetChanged(QStringLiteral("maxRows"), info);
    }
    if (m_dynamicSize && !(um && um->isUndoing()))
        setMaxRows(m_maxRows - 1);
}

void TSSheet::removeColumnAtIndex(int index)
{
    UndoManager* um = undoManager();
    if (index >= 0 && index < m_columns.size()) {
        Ref<TSColumn> column = m_columns[index];
        QVariantMap info{{TSUserInfo::ColumnIndex, index}};
        if (column)
            info.insert(TSUserInfo::Column, objectVariant(column.get()));
        NotificationCenter::defaultCenter().post(TSNotification::WillRemoveColumn, this, info);
        m_columns.removeAt(index);
        for (int i = index; i < m_columns.size(); ++i)
            if (m_columns[i])
                m_columns[i]->setIndex(i);
        if (column) {
            column->setIndex(-1);
            const bool undoable = um && um->isUndoRegistrationEnabled();
            for (const Ref<TSRow>& row : std::as_const(m_rows)) {
                if (!row)
                    continue;
                Ref<TSCell> cell(row->cellAtColumn(column.get()));
                if (!cell)
                    continue;
                if (undoable) {
                    Ref<TSRow> r = row;
                    um->registerUndo(row.get(), [r, cell, column] { r->setCell(cell.get(), column.get()); });
                }
                row->removeCellAtColumn(column.get());
            }
        }
        registerUndo([this, column, index] { insertColumn(column.get(), index); });
        postSheetChanged(QStringLiteral("maxColumns"), info);
    }
    if (m_dynamicSize && !(um && um->isUndoing()))
        setMaxColumns(m_maxColumns - 1);
}

void TSSheet::moveRowFromIndex(int from, int to)
{
    const int size = int(m_rows.size());
    if (from == to || (from >= size && to >= size))
        return;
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
}

void TSSheet::moveColumnFromIndex(int from, int to)
{
    const int size = int(m_columns.size());
    if (from == to || (from >= size && to >= size))
        return;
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
    row->setCell(cell, column);
    if (NotificationCenter::defaultCenter().hasObservers(TSNotification::SheetChanged, this))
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
    if (!column || !row)
        return;
    Ref<TSCell> cell(row->cellAtColumn(column));
    if (!cell)
        return;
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
        qWarning().noquote() << QStringLiteral("TODO: [TSSheet removeCellAtColumnIndex:%1 atRowIndex:%2]").arg(columnIndex).arg(rowIndex);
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

void TSSheet::recalculateRow(int)
{
    // Cells recalculate through their formulas once those exist in this row.
}

// --- Closing

void TSSheet::close()
{
    for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
        Ref<TSRow> row = m_rows[i];
        if (row) {
            if (row->hasCells())
                for (const Ref<TSColumn>& column : std::as_const(m_columns))
                    if (column)
                        if (TSCell* cell = row->cellAtColumn(column.get())) {
                            cell->setExpression(nullptr, true);
                            row->closeCellAtColumn(column.get());
                        }
            row->setSheet(nullptr);
        }
        m_rows.removeAt(i);
    }
}
