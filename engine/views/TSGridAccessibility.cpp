/*
 * Answers an accessibility client's questions about a sheet's grid as a table whose children are
 * its rows, then its columns, then the column header group. Requests by index, by screen point or
 * by attribute lead to accessibilityRow and accessibilityColumn, which make a node on first use
 * and keep it in a map that owns it, so a pointer handed out holds until
 * clearAccessibilityObjects. Those lookups, hitTest and focusedElement set the in-use flag,
 * without which selectionChanged does nothing. Row and column counts are read from the data source
 * on each call and not stored.
 */
#include "TSGridAccessibility.h"

#include "TSAccessibilityCell.h"
#include "TSAccessibilityColumn.h"
#include "TSAccessibilityKeys.h"
#include "TSAccessibilityRow.h"
#include "TSColumnHeaderView.h"
#include "TSRowHeaderView.h"
#include "TSHeaderAccessibility.h"
#include "TSSelection.h"
#include "TSView.h"
#include "TSViewDataSource.h"

#include <QMetaObject>

TSGridAccessibility::TSGridAccessibility(TSView* view)
    : TSAccessibilityElement(view), m_rowHeaders(std::make_unique<TSHeaderAccessibility>(view, false)),
      m_columnHeaders(std::make_unique<TSHeaderAccessibility>(view, true))
{
}

TSGridAccessibility::~TSGridAccessibility() = default;

// The data source gives its last index, so the count is one more: maxRows() of 99 means 100 rows.
// Without a view or a source the count is 0 and every index is out of range.
int TSGridAccessibility::rowCount() const
{
    const TSViewDataSource* source = m_view ? m_view->dataSource() : nullptr;
    return source ? source->maxRows() + 1 : 0;
}

int TSGridAccessibility::columnCount() const
{
    const TSViewDataSource* source = m_view ? m_view->dataSource() : nullptr;
    return source ? source->maxColumns() + 1 : 0;
}

// Sets the in-use flag even when the row proves to be out of range. An index outside the source
// makes no node, yet a node made while the sheet was larger is still returned instead of null.
TSAccessibilityRow* TSGridAccessibility::accessibilityRow(int row)
{
    m_inUse = true;
    if (row < 0 || row >= rowCount())
        return existingRow(row);
    // The lookup inserts an empty slot for a new index, and it must be filled at once:
    // clearAccessibilityObjects uses each entry without a null check.
    std::unique_ptr<TSAccessibilityRow>& slot = m_rows[row];
    if (!slot)
        slot = std::make_unique<TSAccessibilityRow>(row, m_view);
    return slot.get();
}

TSAccessibilityColumn* TSGridAccessibility::accessibilityColumn(int column)
{
    m_inUse = true;
    if (column < 0 || column >= columnCount())
        return existingColumn(column);
    std::unique_ptr<TSAccessibilityColumn>& slot = m_columns[column];
    if (!slot)
        slot = std::make_unique<TSAccessibilityColumn>(column, m_view);
    return slot.get();
}

// Neither makes a node nor sets the in-use flag, so notices and index lookups can ask without side
// effects.
TSAccessibilityRow* TSGridAccessibility::existingRow(int row) const
{
    const auto it = m_rows.find(row);
    return it == m_rows.end() ? nullptr : it->second.get();
}

TSAccessibilityColumn* TSGridAccessibility::existingColumn(int column) const
{
    const auto it = m_columns.find(column);
    return it == m_columns.end() ? nullptr : it->second.get();
}

// Cells are reached through their row node, which is made if needed; that is why clearing goes
// through the rows to tell the cells.
TSAccessibilityCell* TSGridAccessibility::accessibilityCell(int column, int row)
{
    TSAccessibilityRow* element = accessibilityRow(row);
    return element ? element->accessibilityCellAtIndex(column) : nullptr;
}

// Both ends are inclusive and clipped to the sheet. With 100 rows, a selection from row -1 to row
// 99 gives {0, 99}. The pair {0, -1} makes a loop from first to last run zero times, so rowList
// returns an empty list for it.
std::pair<int, int> TSGridAccessibility::selectedRowSpan() const
{
    const TSSelection* selection = m_view ? m_view->selection() : nullptr;
    if (!selection || selection->isEmpty())
        return {0, -1};
    return {std::max(0, selection->from().row), std::min(rowCount() - 1, selection->to().row)};
}

std::pair<int, int> TSGridAccessibility::selectedColumnSpan() const
{
    const TSSelection* selection = m_view ? m_view->selection() : nullptr;
    if (!selection || selection->isEmpty())
        return {0, -1};
    return {std::max(0, selection->from().column), std::min(columnCount() - 1, selection->to().column)};
}

void TSGridAccessibility::selectRow(int row)
{
    const TSViewDataSource* source = m_view ? m_view->dataSource() : nullptr;
    if (!source)
        return;
    // A selectionChanged that arrives while this flag is set records the cursor but queues no
    // focus notice, so the flag may be cleared only after the selection is set.
    m_view->setIgnoreSelectionChange(true);
    m_view->scrollRowToVisible(row);
    // Column -1 up to the last column asks for the row as a whole, not just for its cells.
    m_view->setSelectionFrom({-1, row}, {source->maxColumns(), row});
    m_view->setIgnoreSelectionChange(false);
}

void TSGridAccessibility::selectColumn(int column)
{
    const TSViewDataSource* source = m_view ? m_view->dataSource() : nullptr;
    if (!source)
        return;
    m_view->setIgnoreSelectionChange(true);
    m_view->scrollColumnToVisible(column);
    m_view->setSelectionFrom({column, -1}, {column, source->maxRows()});
    m_view->setIgnoreSelectionChange(false);
}

// Any key other than Size is answered with the position.
QVariant TSGridAccessibility::rowBand(int row, const QString& key) const
{
    const TSViewDataSource* source = m_view ? m_view->dataSource() : nullptr;
    if (!source)
        return {};
    const TSRowHeaderView* header = m_view->rowHeaderView();
    const float s = m_view->scaleFactor();
    const float h = source->rowHeightAtIndex(row);
    // One unit is taken off each side. A row 20 high at scale 2 is (20 - 1) * 2 = 38 high; without
    // a header view the width is 0.
    if (key == TSAccessibilityKey::Size)
        return QSizeF(header ? header->width() - 1.0 : 0.0, (h - 1.0f) * s);
    // The point is the band's lower left corner, not its top. A row at 100 that is 20 high gives 2
    // * (100 + 20 - 1) = 238 at scale 2.
    return headerPointToScreen(header, {0.0, s * (m_view->yPointForRow(row) + h - 1.0f)});
}

QVariant TSGridAccessibility::columnBand(int column, double depth, const QString& key) const
{
    const TSViewDataSource* source = m_view ? m_view->dataSource() : nullptr;
    if (!source)
        return {};
    const float s = m_view->scaleFactor();
    const float w = source->columnWidthAtIndex(column);
    if (key == TSAccessibilityKey::Size)
        return QSizeF((w - 1.0f) * s, depth - 1.0);
    // Only the horizontal part is multiplied by the scale, because the depth already comes in
    // device pixels.
    return headerPointToScreen(m_view->columnHeaderView(), {s * m_view->xPointForColumn(column), depth - 1.0});
}

// Each notice is posted while its object is alive, so the maps are emptied only after their loops.
// The in-use flag stays set, and later selection changes are still announced to a client that
// asked once.
void TSGridAccessibility::clearAccessibilityObjects()
{
    if (m_rows.empty() && m_columns.empty() && !m_rowHeaders->existingCount() && !m_columnHeaders->existingCount())
        return;
    // Cells a client still holds learn of it first, then their rows.
    for (auto& [index, row] : m_rows) {
        for (TSAccessibilityElement* cell : row->existingCells())
            cell->post(Notification::Destroyed);
        row->post(Notification::Destroyed);
    }
    m_rows.clear();
    for (auto& [index, column] : m_columns)
        column->post(Notification::Destroyed);
    m_columns.clear();
    m_rowHeaders->clearAccessibilityObjects();
    m_columnHeaders->clearAccessibilityObjects();
}

void TSGridAccessibility::updateAccessibilityObjectForCell(int column, int row)
{
    // A client can only hold a cell that was made before, so a change at a position without a node
    // is dropped and makes none.
    const TSAccessibilityRow* element = existingRow(row);
    if (TSAccessibilityCell* cell = element ? element->existingCellAtIndex(column) : nullptr)
        cell->post(Notification::ValueChanged);
}

void TSGridAccessibility::selectionChanged()
{
    const TSSelection* selection = m_view ? m_view->selection() : nullptr;
    if (!selection || !m_inUse)
        return;
    const _TSPoint current = selection->current();
    // Only a range is held back here. A single cell goes on to the notice below even when the
    // cursor is where it was.
    if (selection->isRange() && current == m_lastCurrent) {
        // The range grew or shrank around a cursor that stayed.
        accessibilityCell(current.column, current.row);
        return;
    }
    // Stored before the ignore test, so that a range later changed around a cursor placed by
    // selectRow or selectColumn is still recognised as one whose cursor stayed.
    m_lastCurrent = current;
    if (m_view->ignoreSelectionChange())
        return;
    // The call waits for the event loop, so it runs after the current change is complete. With the
    // view as its context, Qt drops the call if the view is destroyed first.
    QMetaObject::invokeMethod(m_view, [this] { focusedUIElementChangedNotification(); }, Qt::QueuedConnection);
}

void TSGridAccessibility::focusedUIElementChangedNotification()
{
    post(Notification::FocusChanged);
}

QStringList TSGridAccessibility::attributeNames() const
{
    using namespace TSAccessibilityKey;
    static const QStringList names{Role,     RoleDescription, Help, Focused, Parent,       Children,
                                   Window,   TopLevelUIElement, Position, Size, Enabled, Rows,
                                   SelectedRows, Columns, SelectedColumns, Header};
    return names;
}

// Both ends are included, and an end below the start gives an empty list. Each index goes through
// accessibilityRow, so a list over the whole sheet makes a node for every row.
TSAccessibilityElementList TSGridAccessibility::rowList(int from, int to)
{
    TSAccessibilityElementList rows;
    for (int r = from; r <= to; ++r)
        rows.append(accessibilityRow(r));
    return rows;
}

TSAccessibilityElementList TSGridAccessibility::columnList(int from, int to)
{
    TSAccessibilityElementList columns;
    for (int c = from; c <= to; ++c)
        columns.append(accessibilityColumn(c));
    return columns;
}

// Role and description need no view and are answered first; the other names give an empty value
// once the view is gone.
QVariant TSGridAccessibility::attributeValue(const QString& name) const
{
    using namespace TSAccessibilityKey;
    if (name == Role)
        return QStringLiteral("AXTable");
    if (name == RoleDescription)
        return QStringLiteral("table");
    if (!m_view)
        return {};
    // Listing rows or columns makes missing nodes, which changes the maps although the caller sees
    // a const query.
    auto* self = const_cast<TSGridAccessibility*>(this);
    const TSViewDataSource* source = m_view->dataSource();
    if (name == Help)
        return source ? source->name() : QString();
    if (name == Children) {
        // The order has to agree with childAt and indexOfChild, which compute positions from it.
        TSAccessibilityElementList children = self->rowList(0, rowCount() - 1);
        children += self->columnList(0, columnCount() - 1);
        if (m_view->hasColumnHeader())
            children.append(m_columnHeaders.get());
        return QVariant::fromValue(children);
    }
    if (name == Window || name == TopLevelUIElement)
        return windowOf(m_view);
    // A view without a data source counts as enabled.
    if (name == Enabled)
        return !(source && source->isLocked());
    if (name == Rows)
        return QVariant::fromValue(self->rowList(0, rowCount() - 1));
    if (name == SelectedRows) {
        const auto [from, to] = selectedRowSpan();
        return QVariant::fromValue(self->rowList(from, to));
    }
    if (name == Columns)
        return QVariant::fromValue(self->columnList(0, columnCount() - 1));
    if (name == SelectedColumns) {
        const auto [from, to] = selectedColumnSpan();
        return QVariant::fromValue(self->columnList(from, to));
    }
    if (name == Header)
        return m_view->hasColumnHeader() ? elementVariant(m_columnHeaders.get()) : QVariant();
    // What any widget answers.
    if (name == Focused)
        return m_view->hasFocus();
    if (name == Position)
        return QPointF(m_view->mapToGlobal(QPoint(0, m_view->height())));
    if (name == Size)
        return QSizeF(m_view->size());
    return {};
}

bool TSGridAccessibility::isAttributeSettable(const QString& name) const
{
    return name == TSAccessibilityKey::Focused;
}

// Narrows from the table to a row, then lets the row search within itself. Each step falls back to
// the last element found, so the result is never null.
TSAccessibilityElement* TSGridAccessibility::hitTest(QPointF screenPoint)
{
    if (!m_view)
        return this;
    m_inUse = true;
    const QPointF p = screenToViewPoint(m_view, screenPoint);
    const int row = m_view->rowAtPoint({float(p.x()), float(p.y())}, true);
    // Normal mode may name a row past the last one below the grid.
    TSAccessibilityRow* element = row == NSNotFound ? nullptr : accessibilityRow(row);
    if (!element)
        return this;
    TSAccessibilityElement* hit = element->hitTest(screenPoint);
    return hit ? hit : element;
}

TSAccessibilityElement* TSGridAccessibility::focusedElement()
{
    m_inUse = true;
    const TSSelection* selection = m_view ? m_view->selection() : nullptr;
    if (!selection)
        return this;
    const _TSPoint current = selection->current();
    if (current.column == NSNotFound || current.row == NSNotFound)
        return this;
    // The cursor's cell is made here if no client has asked for it yet.
    TSAccessibilityCell* cell = accessibilityCell(current.column, current.row);
    return cell ? static_cast<TSAccessibilityElement*>(cell) : this;
}

int TSGridAccessibility::childCount() const
{
    return rowCount() + columnCount() + (m_view && m_view->hasColumnHeader() ? 1 : 0);
}

// With 100 rows and 26 columns, 0 to 99 are rows, 100 to 125 are columns and 126 is the column
// header group, if shown. A negative index takes the row branch and gives null, since no node is
// ever made for one.
TSAccessibilityElement* TSGridAccessibility::childAt(int index)
{
    const int rows = rowCount();
    if (index < rows)
        return accessibilityRow(index);
    const int columns = columnCount();
    if (index < rows + columns)
        return accessibilityColumn(index - rows);
    if (index == rows + columns && m_view && m_view->hasColumnHeader())
        return m_columnHeaders.get();
    return nullptr;
}

// The kind is tested before each cast. The index a child carries counts only if the map holds that
// very object there, so a node of another table gives -1.
int TSGridAccessibility::indexOfChild(const TSAccessibilityElement* child) const
{
    if (!child)
        return -1;
    switch (child->kind()) {
    case Kind::Row: {
        const int row = static_cast<const TSAccessibilityRow*>(child)->row();
        return existingRow(row) == child ? row : -1;
    }
    case Kind::Column: {
        const int column = static_cast<const TSAccessibilityColumn*>(child)->column();
        return existingColumn(column) == child ? rowCount() + column : -1;
    }
    // The row header group has the same kind but is not a child of the table, hence the comparison
    // by pointer.
    case Kind::HeaderGroup:
        return child == m_columnHeaders.get() && m_view && m_view->hasColumnHeader() ? rowCount() + columnCount()
                                                                                    : -1;
    default:
        return -1;
    }
}

QWidget* TSGridAccessibility::widget() const
{
    return m_view;
}
