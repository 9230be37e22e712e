#include "TSRow.h"

#include "TSCell.h"
#include "TSColumn.h"
#include "TSExprReference.h"
#include "TSPrintPass.h"
#include "TSRangeIndex.h"
#include "TSSheet.h"
#include "TSStyle.h"

// Every row of a sheet is one of these: keep it in the allocator's 128-byte class.
static_assert(sizeof(void*) != 8 || sizeof(TSRow) <= 128);

TSRow::TSRow() = default;

TSRow::TSRow(float height) : TSRow()
{
    m_height = height;
}

TSRow::TSRow(const TSRow* other) : TSRow(other->height())
{
    m_automaticHeight = other->m_automaticHeight;
}

TSRow::~TSRow()
{
    // A cell that outlives its row (held by an undo step) must not reach back into it.
    for (auto it = m_cells.cbegin(); it != m_cells.cend(); ++it)
        if (it.isMade() && it.value()->row() == this)
            it.value()->setRow(nullptr);
}

QString TSRow::stringForIndex(int index)
{
    return QString::number(std::int64_t(index < 0 ? 0 : index) + 1);
}

ObservationKey TSRow::unplacedKey()
{
    static const ObservationKey key = ObservationKey::named(QStringLiteral("unplaced"));
    return key;
}

template <typename F>
void TSRow::announceName(F&& change)
{
    changeValueForKey(ObservationKey::name_(), std::forward<F>(change));
    if (m_index < 0)
        changeValueForKey(unplacedKey(), [] {});
}

void TSRow::setIndex(int index)
{
    // Before and after the observers: geometry cached by one of them is stale again.
    TSGeometryStamp::rowsChanged();
    changeValueForKey(ObservationKey::index(), [&] { m_index = index; });
    // The shown name follows the index unless the row has a name of its own.
    if (!m_name)
        announceName([] {});
    TSGeometryStamp::rowsChanged();
}

const QString& TSRow::name() const
{
    static const QString none;
    return m_name ? *m_name : none;
}

void TSRow::setName(const QString& name)
{
    announceName([&] { m_name = name.isNull() ? nullptr : std::make_unique<QString>(name); });
}

void TSRow::setStyle(TSStyle* style)
{
    m_style = style;
}

void TSRow::geometryChanged()
{
    TSGeometryStamp::rowsChanged();
    if (m_sheet)
        m_sheet->rowGeometryChanged(this);
}

void TSRow::setSheet(TSSheet* sheet)
{
    m_sheet = sheet;
    TSGeometryStamp::rowsChanged();
}

TSCell* TSRow::cellAtColumn(const TSColumn* column) const
{
    return column ? cellAtColumnWithId(column->hashId()) : nullptr;
}

TSCell* TSRow::cellAtColumnWithId(std::int64_t hashId) const
{
    return m_cells.value(hashId);
}

void TSRow::setCell(TSCell* cell, TSColumn* column)
{
    if (!cell || !column)
        return;
    TSPrintStamp::changed();
    Ref<TSCell> keep(cell);
    // A cell put back (undo) is news to the formulas that still read it.
    const bool returning = !cell->isMergedCell() && !cell->column() && cell->hasObservers(ObservationKey::value());
    if (!cell->isMergedCell()) {
        cell->setColumn(column);
        cell->setRow(this);
    }
    if (m_cells.value(column->hashId()) == cell)
        return;
    changeValueForKey(ObservationKey::cellAdded(), [&] {
        m_cells.insert(column->hashId(), keep);
        m_currentColumn = column;
    });
    if (TSRangeIndex* index = m_sheet ? m_sheet->rangeIndex() : nullptr)
        index->rowDidChangeCell(this, column, cell);
    if (returning)
        cell->relayChange();
}

bool TSRow::holdsCellAtColumn(const TSColumn* column) const
{
    return column && m_cells.find(column->hashId());
}

bool TSRow::keepParts(TSColumn* column, std::unique_ptr<TSRowCells::Parts, TSRowCells::Parts::Deleter> parts)
{
    if (!column || !parts || holdsCellAtColumn(column))
        return false;
    TSPrintStamp::changed();
    changeValueForKey(ObservationKey::cellAdded(), [&] {
        m_cells.insertParts(column->hashId(), std::move(parts));
        m_currentColumn = column;
    });
    return true;
}

void TSRow::announceCellMade()
{
    // The references that read parts of the row observe its name, as every reference does.
    if (!hasObservers())
        return;
    for (Observer* observer : observersOf(ObservationKey::name_()))
        if (auto* reference = dynamic_cast<TSExprReference*>(observer))
            reference->rowMadeCell(this);
}

void TSRow::removeCellAtColumn(TSColumn* column)
{
    if (!column)
        return;
    TSPrintStamp::changed();
    Ref<TSCell> cell(m_cells.value(column->hashId()));
    if (!cell)
        return;
    // Formulas that still read a cell taken out of the sheet show "#REF!" from now on.
    const bool leaving = !cell->isMergedCell() && cell->hasObservers(ObservationKey::value());
    changeValueForKey(ObservationKey::cellRemoved(), [&] {
        // A merged block keeps its anchor while it covers other positions.
        if (!cell->isMergedCell()) {
            cell->setColumn(nullptr);
            cell->setRow(nullptr);
        }
        m_cells.take(column->hashId());
        m_currentColumn = column;
    });
    if (TSRangeIndex* index = m_sheet ? m_sheet->rangeIndex() : nullptr)
        index->rowDidChangeCell(this, column, cell.get());
    if (leaving)
        cell->relayChange();
}

void TSRow::closeCellAtColumn(TSColumn* column)
{
    if (!column)
        return;
    Ref<TSCell> cell = m_cells.take(column->hashId());
    if (!cell)
        return;
    cell->setColumn(nullptr);
    cell->setRow(nullptr);
}

void TSRow::closeCells()
{
    // The formulas go while every cell is still in place, as they would one by one.
    std::vector<Ref<TSCell>> cells;
    cells.reserve(std::size_t(m_cells.size()));
    // A cell kept as its parts has no formula and is never made.
    for (auto it = m_cells.cbegin(); it != m_cells.cend(); ++it)
        if (it.isMade())
            cells.push_back(it.value());
    for (const Ref<TSCell>& cell : cells)
        cell->setExpression(nullptr, true);
    for (const TSRowCells::Entry& entry : m_cells.takeAll()) {
        if (TSCell* cell = entry.cell()) {
            cell->setColumn(nullptr);
            cell->setRow(nullptr);
        }
    }
}

void TSRow::copyAttributesFromRow(const TSRow* other)
{
    setName(other->name());
    setHeight(other->m_height);
    setPageBreak(other->m_pageBreak);
    setAutomaticHeight(other->m_automaticHeight);
    setHidden(other->m_hidden);
    setStyle(other->m_style.get());
}

QString TSRow::description() const
{
    const QString sheetName = m_sheet ? m_sheet->descriptionWithLocale() : QString();
    return sheetName + u' ' + stringForIndex(m_index);
}
