#include "TSRowCells.h"

#include "TSCell.h"
#include "TSStyle.h"

#include <algorithm>

TSRowCells::Entry::Entry(std::int64_t key, Ref<TSCell> cell) : first(key), second(std::move(cell)) {}

TSRowCells::Entry::Entry(Entry&&) noexcept = default;
TSRowCells::Entry& TSRowCells::Entry::operator=(Entry&&) noexcept = default;
TSRowCells::Entry::~Entry() = default;

TSRowCells::TSRowCells(TSRow* row) : m_row(row) {}
TSRowCells::~TSRowCells() = default;

std::vector<TSRowCells::Entry>::const_iterator TSRowCells::lowerBound(std::int64_t key) const
{
    // Loaders fill rows from left to right: the last entry answers most searches.
    if (!m_entries.empty() && m_entries.back().first < key)
        return m_entries.cend();
    return std::lower_bound(m_entries.cbegin(), m_entries.cend(), key,
                            [](const Entry& entry, std::int64_t k) { return entry.first < k; });
}

const Ref<TSCell>& TSRowCells::made(const Entry& entry) const
{
    if (!entry.second) {
        const Parts& parts = *entry.parts;
        entry.second = parts.text ? TSCell::makeText(parts.style.get(), *parts.text) : TSCell::makeNumber(parts.style.get(), parts.number);
        entry.second->setColumn(parts.column);
        entry.second->setRow(m_row);
        entry.parts.reset();
    }
    return entry.second;
}

TSCell* TSRowCells::value(std::int64_t key) const
{
    const auto it = lowerBound(key);
    return it != m_entries.cend() && it->first == key ? made(*it).get() : nullptr;
}

void TSRowCells::insert(std::int64_t key, Ref<TSCell> cell)
{
    const auto at = m_entries.begin() + (lowerBound(key) - m_entries.cbegin());
    dropSummary();
    if (at != m_entries.end() && at->first == key)
        *at = Entry(key, std::move(cell));
    else
        m_entries.emplace(at, key, std::move(cell));
}

Ref<TSCell> TSRowCells::take(std::int64_t key)
{
    const auto at = m_entries.begin() + (lowerBound(key) - m_entries.cbegin());
    if (at == m_entries.end() || at->first != key)
        return nullptr;
    dropSummary();
    Ref<TSCell> cell = made(*at);
    m_entries.erase(at);
    return cell;
}

std::vector<TSRowCells::Entry> TSRowCells::takeAll()
{
    dropSummary();
    return std::exchange(m_entries, {});
}

void TSRowCells::compact()
{
    // A loaded row grows no further: the room kept for growth would cost more than the cells.
    if (m_entries.capacity() > m_entries.size())
        m_entries.shrink_to_fit();
    for (Entry& entry : m_entries) {
        TSCell* cell = entry.second.get();
        if (!cell || cell->refCount() != 1 || cell->row() != m_row || !cell->canBeKeptAsParts())
            continue;
        auto parts = std::make_unique<Parts>();
        parts->column = cell->column();
        parts->style = cell->style();
        parts->number = cell->object().numberValue();
        if (cell->object().kind() == TSCellValue::Kind::String)
            parts->text = std::make_unique<QString>(cell->object().stringValue());
        entry.parts = std::move(parts);
        cell->setColumn(nullptr);
        cell->setRow(nullptr);
        entry.second = nullptr;
    }
}

const TSRowCells::Summary& TSRowCells::summary() const
{
    if (m_summary)
        return *m_summary;
    m_summary = std::make_unique<Summary>();
    Summary& summary = *m_summary;
    for (const Entry& entry : m_entries) {
        const TSCell* cell = entry.second.get();
        if (cell && cell->isMergedCell()) {
            summary = Summary();
            summary.merged = true;
            break;
        }
        // A cell kept as its parts is locked, as a new cell is.
        (!cell || cell->isLocked() ? summary.locked : summary.unlocked) = true;
        TSStyle* style = cell ? cell->style() : entry.parts->style.get();
        const auto held = summary.styles.begin() + summary.styleCount;
        if (summary.moreStyles || std::find(summary.styles.begin(), held, style) != held)
            continue;
        if (summary.styleCount < int(summary.styles.size()))
            summary.styles[std::size_t(summary.styleCount++)] = style;
        else
            summary.moreStyles = true;
    }
    return summary;
}
